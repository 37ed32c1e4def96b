#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class HudLine;
struct WatchedPhone;

// The lines the console registers and, through them, the phones it watches: what the
// registration makes and the events of the watched extensions find their phones in.
class WatchLines {
public:
    WatchLines();
    ~WatchLines();
    WatchLines(const WatchLines&) = delete;
    WatchLines& operator=(const WatchLines&) = delete;

    HudLine* Find(int32_t lineId);
    // A new empty line, which the caller gives its id.
    HudLine& Add();
    // 1 when line 0 was there (its phones are destroyed with it), else 0.
    int RemoveOwnLine();
    // The phone of an extension on a line: the own phone for the line's own extension.
    static WatchedPhone* FindLinePhone(HudLine& line, const std::string& extension);

private:
    std::vector<std::unique_ptr<HudLine>> lines_;
};
