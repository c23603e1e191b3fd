#pragma once
// Opens store pages and links in the system browser. Only http, https and market URLs are
// handed on; headless runs just log them. Tests install a recorder to see what would open.
#include <functional>
#include <string>

namespace crowdrun {

class UrlOpener {
public:
    // False when the URL is refused or the browser could not be started.
    static bool Open(const std::string& url);
    // Headless by default; the desktop front end turns it off.
    static void SetHeadless(bool headless);
    // Receives every accepted URL, headless or not; an empty function removes it.
    static void SetRecorder(std::function<void(const std::string&)> recorder);
};

}  // namespace crowdrun
