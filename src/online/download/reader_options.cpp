/*
 * Reads the five reader flags out of a book's start settings record, each at its fixed byte
 * offset.
 */
#include "online/download/reader_options.h"

#include "shell/record_codec.h"

namespace qk::online {

void readerFlagsFromStart(std::string_view record, ReaderOptions& options) {
    // kRealtime is the highest of the offsets, so a record that does not reach it changes nothing.
    if (record.size() <= startflag::kRealtime) return;
    RecordReader r(record);
    options.loginWithoutWindow = r.u8(startflag::kDirectLogin) == startflag::kDirectLoginOn;
    options.askBeforeCharging = r.u8(startflag::kAskPoints) != 0;
    options.offlineAllowed = r.u8(startflag::kOffline) != 0;
    options.hideUnreadable = r.u8(startflag::kHideUnreadable) != 0;
    options.realtimeUpdate = r.u8(startflag::kRealtime) != 0;
}

} // namespace qk::online
