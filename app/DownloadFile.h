#pragma once

#include <string>

// Downloads `url` into the file `folder` + `name` (plain concatenation: callers give a folder
// ending in "/", or an empty folder and a full path as `name`).
//
// The data go to the temporary "<target>.New" first, 4096 bytes at a time with a 10 ms pause
// after each piece, so a large download does not flood the link. The target is replaced by
// the temporary only when the transfer completed: no network error, an HTTP 2xx status, the
// full Content-Length when the server sent one, and at least one byte. Otherwise the target
// stays as it was and the ".New" file (possibly empty) stays beside it.
//
// Returns -1 when the target name is empty, -2 when the URL is empty (checked after the
// temporary was created), and 0 in every other case, including network failures and a
// temporary that cannot be created: callers judge the result by the target file itself.
short DownloadFile(const std::string& url, const std::string& name, const std::string& folder);
