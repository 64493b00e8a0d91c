// Gadget texts handed to the GUI thread by other threads.
//
// Invariant: `pending` (guarded by `lock`) holds at most one text per gadget, the latest;
// only the GUI thread takes texts out and touches gadgets.
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "platform/gui/gadgets.h"
#include "platform/gui/internal.h"

namespace gui {
namespace detail {
namespace {
std::mutex lock;
std::map<int, std::string> pending;  // guarded by lock
}  // namespace

// FlushThreadTexts: GUI thread; sets every handed-over text on its gadget if it still
// exists.
void FlushThreadTexts() {
  std::map<int, std::string> taken;
  {
    std::lock_guard<std::mutex> guard(lock);
    if (pending.empty()) return;
    taken.swap(pending);
  }
  for (auto& [gadget, text] : taken)
    if (IsGadget(gadget)) SetGadgetText(gadget, text);
}

}  // namespace detail

void SetGadgetTextFromAnyThread(int gadget, std::string text) {
  bool wasEmpty = false;
  {
    std::lock_guard<std::mutex> guard(detail::lock);
    wasEmpty = detail::pending.empty();
    detail::pending[gadget] = std::move(text);
  }
  if (wasEmpty) detail::WakeGuiThread();
}

}  // namespace gui
