/*
 * Two independent, stateless helpers: one maps a code page number to an encoding name, the other
 * searches an options text for a client encoding setting.
 */
#include "convert/code_page.h"

#include <cctype>
#include <string>

namespace bwk {

std::optional<std::string_view> EncodingForCodePage(unsigned codePage) {
  switch (codePage) {
    case 874:
      return "WIN874";
    case 866:
      return "WIN866";
    case 932:
      return "SJIS";
    case 936:
      return "GBK";
    case 949:
      return "UHC";
    case 950:
      return "BIG5";
    case 1250:
      return "WIN1250";
    case 1251:
      return "WIN1251";
    case 1252:
      return "WIN1252";
    case 1253:
      return "WIN1253";
    case 1254:
      return "WIN1254";
    case 1255:
      return "WIN1255";
    case 1256:
      return "WIN1256";
    case 1257:
      return "WIN1257";
    case 1258:
      return "WIN1258";
    case 65001:
      return "UTF8";
    default:
      return std::nullopt;
  }
}

bool OptionsSetClientEncoding(std::string_view options) {
  std::string folded;
  folded.reserve(options.size());
  for (char c : options) {
    // Folding lets one search match either spelling: "--Client-Encoding=UTF8" becomes
    // "__client_encoding=utf8". The cast to unsigned char is needed because tolower is undefined
    // for negative values other than EOF.
    folded += c == '-' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return folded.find("client_encoding") != std::string::npos;
}

}  // namespace bwk
