#pragma once

#include <memory>

#include "online/transport.h"

// libcurl implementations of the transport: one easy handle per object, so one FTP object is
// one persistent control connection. Objects are independent: run each on one thread at a time.
namespace qk::online {

std::unique_ptr<FtpConnection> makeCurlFtpConnection();
std::unique_ptr<HttpClient> makeCurlHttpClient();

} // namespace qk::online
