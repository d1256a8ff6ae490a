// KOB::Load on arbitrary bytes: the record's header checks, the point-block
// rescaling and the JPEG attachments with their ranges.
// ci-seconds: 30
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "foundation/error_model.h"
#include "foundation/small_block_pool.h"
#include "job/kob.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    SetAllocatorHooks(nullptr, nullptr);
    return true;
  }();
  (void)ready;
  ClearErrorState();
  KOB kob;
  try {
    if (kob.Load(data, size) == 0) {
      for (KOBBlock which : {KOBBlock::Front, KOBBlock::Side, KOBBlock::SecondSide}) {
        const KOBPointBlock block = kob.record.block(which);
        for (int i = 0; i < block.count(); ++i) (void)block.entry(i);
      }
      char16_t text[128];
      kob.record.GetText(KOBText::FirstName, text, 128);
      kob.record.GetText(KOBText::ContactAddress, text, 128);
    }
  } catch (CoreException) {
  }
  return 0;
}
