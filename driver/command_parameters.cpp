// Statement parameters of the command: the values the host sets, copied at
// once into the form they are sent in, and their match with the markers of
// the prepared text at each execution.
#include <string>
#include <string_view>

#include "common/messages.h"
#include "convert/parameter_markers.h"
#include "driver/command.h"
#include "driver/interface_guard.h"
#include "session/statement_parameters.h"

namespace bwk {
namespace {

const char* DirectionName(std::int32_t paramType) {
  switch (paramType) {
    case paramOUT:
      return "an output";
    case paramINOUT:
      return "an input/output";
    case paramRET:
      return "a result";
    default:
      return "an unknown kind of";
  }
}

}  // namespace

SQLResult TBWKISQLCommand::setParameter(std::uint16_t ParameterNumber, std::uint16_t,
                                        std::int32_t ParamType, std::uint16_t LogType,
                                        std::uint16_t SubType, std::int32_t, std::int32_t,
                                        std::uint32_t Length, void* Value, std::int32_t IsNull) {
  return Guarded(ErrorText, [&] {
    const std::string name = "Parameter " + std::to_string(ParameterNumber);
    if (ParameterNumber == 0) {
      ErrorText = "Parameter numbers start at 1.";
      return SQL_ERROR;
    }
    if (Parameters.size() < ParameterNumber) Parameters.resize(ParameterNumber);
    std::optional<ParameterValue>& slot = Parameters[ParameterNumber - 1];
    // A refused value leaves the parameter unset, never at an older value.
    slot.reset();
    if (ParamType != paramIN && ParamType != paramUNKNOWN) {
      ErrorText = name + " is " + DirectionName(ParamType) +
                  " parameter; only input parameters are supported.";
      return SQL_ERROR;
    }
    if (IsNull) {
      slot = NullParameter();
      return SQL_SUCCESS;
    }
    Result<ParameterValue> parameter = ParameterFromHost(LogType, SubType, Length, Value);
    if (!parameter.Ok()) {
      ErrorText = name + ": " + parameter.Failure().Message() + ".";
      return SQL_ERROR;
    }
    slot = std::move(parameter).Value();
    return SQL_SUCCESS;
  });
}

const TBWKISQLCommand::MarkerScan& TBWKISQLCommand::ScannedMarkers() {
  const MarkerSyntax syntax = MarkerSyntaxOf(Connection->Session().Handle());
  if (LastScan.done && LastScan.text == SQLText &&
      LastScan.syntax.standardConformingStrings == syntax.standardConformingStrings &&
      LastScan.syntax.characters == syntax.characters) {
    return LastScan;
  }
  LastScan.done = false;
  LastScan.text = SQLText;
  LastScan.syntax = syntax;
  LastScan.count = CountParameterMarkers(SQLText, syntax);
  LastScan.numbered = NumberParameterMarkers(SQLText, syntax);
  LastScan.numberedParameterAt = FindNumberedParameter(SQLText, syntax);
  LastScan.done = true;
  return LastScan;
}

std::size_t TBWKISQLCommand::MarkerCount() {
  return ScannedMarkers().count;
}

Status TBWKISQLCommand::BindParameters(std::string& numbered,
                                       std::vector<const ParameterValue*>& values) {
  const MarkerScan& scan = ScannedMarkers();
  // The markers become $1, $2, ...: a $n the host wrote would be bound to
  // the value of whichever marker got that number.
  if (const std::size_t at = scan.numberedParameterAt; at != std::string::npos) {
    // "$" and its digits; npos (no end) takes the rest of the text.
    std::size_t end = SQLText.find_first_not_of("0123456789", at + 1);
    return Status::Error(
        FormatMessage(kMsgNumberedMarker, std::string_view(SQLText).substr(at, end - at)));
  }
  const std::size_t markers = scan.count;
  if (markers != Parameters.size()) {
    return Status::Error("The statement has " + std::to_string(markers) + " parameter marker" +
                         (markers == 1 ? "" : "s") + " but " + std::to_string(Parameters.size()) +
                         (Parameters.size() == 1 ? " parameter is" : " parameters are") +
                         " set; nothing was sent.");
  }
  values.clear();
  for (std::size_t i = 0; i < Parameters.size(); ++i) {
    if (!Parameters[i]) {
      return Status::Error("Parameter " + std::to_string(i + 1) + " of " +
                           std::to_string(Parameters.size()) + " is not set; nothing was sent.");
    }
    values.push_back(&*Parameters[i]);
  }
  numbered = scan.numbered;
  return {};
}

}  // namespace bwk
