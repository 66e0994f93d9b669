// A DLL built with the cross toolchain, for toolchain_check: its one export
// is __stdcall and undecorated, and inside it uses what the driver will use
// from the C++ runtime (threads, a mutex, exceptions, strings), none of which
// may cross the export.
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace {
std::mutex probe_mutex;
}

// Returns the length of the decimal text of n + 1, worked out on another
// thread through a thrown and caught exception; -1 if that thread failed.
extern "C" __declspec(dllexport) int __stdcall probe_work(int n) {
  std::lock_guard<std::mutex> lock(probe_mutex);
  int length = -1;
  std::thread worker([&] {
    try {
      throw std::runtime_error(std::to_string(n + 1));
    } catch (const std::runtime_error& e) {
      length = static_cast<int>(std::string(e.what()).size());
    }
  });
  worker.join();
  return length;
}
