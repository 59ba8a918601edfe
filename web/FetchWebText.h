#pragma once

#include <cstddef>
#include <string>

#include "CurlHandle.h"
#include "MessagePump.h"

// A GET request whose answer is read as text, in blocks of `blockSize` bytes (callers pass
// 1024), with the agent "KIVO_ORVO" and the system's proxy settings.
//
// Each block is appended to `text` up to its first zero byte. `pump` runs after every block
// and on every wait round (at least every kPumpIntervalMs while the server is silent or slow),
// so other windows stay responsive for the whole request; whatever it runs may be gone when
// this returns, and callers check before they touch it. The return value is the number of
// bytes read. A server that cannot be reached, refuses, stalls or breaks off gives what
// arrived before (0 when nothing did): the connect time-out is 10 s and the whole request
// ends after 30 s. An HTTP error status reads as nothing arriving,
// since its page is not the answer asked for. An answer declared EUC-KR or CP949 is
// converted to UTF-8 once it is complete; other answers pass as they are.
long FetchWebText(const std::string& url, std::string& text, size_t blockSize = 1024,
                  MessagePump pump = DispatchPendingMessage, const web::WebTimeouts& timeouts = {});
