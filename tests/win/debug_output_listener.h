// Reads the debugger output of this process as DebugView does when no debugger is attached:
// through the shared buffer DBWIN_BUFFER and its two events, which OutputDebugString writes
// into when a listener has made them.
#pragma once

#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "runtime/win32/scoped_win.h"

namespace moyuan::testing_support {

class DebugOutputListener {
public:
    DebugOutputListener()
        : bufferReady_(CreateEventW(nullptr, FALSE, FALSE, L"DBWIN_BUFFER_READY")),
          dataReady_(CreateEventW(nullptr, FALSE, FALSE, L"DBWIN_DATA_READY")),
          mapping_(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kBufferSize,
                                      L"DBWIN_BUFFER")) {
        if (mapping_) view_ = MapViewOfFile(mapping_.get(), FILE_MAP_READ, 0, 0, kBufferSize);
        if (ready()) reader_ = std::thread([this] { read(); });
    }
    DebugOutputListener(const DebugOutputListener&) = delete;
    DebugOutputListener& operator=(const DebugOutputListener&) = delete;
    ~DebugOutputListener() {
        stop_ = true;
        if (reader_.joinable()) reader_.join();
        if (view_) UnmapViewOfFile(view_);
    }

    bool ready() const { return bufferReady_ && dataReady_ && view_; }

    // Waits (at most a few seconds) for a line of this process that begins with `start`; the
    // whole line, or nothing.
    std::string waitForLine(const std::string& start) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            {
                const std::lock_guard lock(mutex_);
                for (const std::string& line : lines_)
                    if (line.rfind(start, 0) == 0) return line;
            }
            Sleep(10);
        }
        return {};
    }

private:
    static constexpr DWORD kBufferSize = 4096;

    void read() {
        SetEvent(bufferReady_.get());
        while (!stop_) {
            if (WaitForSingleObject(dataReady_.get(), 20) != WAIT_OBJECT_0) continue;
            // The writer's process id, then its text, ending in a NUL byte.
            const auto* bytes = static_cast<const char*>(view_);
            DWORD process = 0;
            std::memcpy(&process, bytes, sizeof process);
            const std::string text(bytes + sizeof process, strnlen(bytes + sizeof process, kBufferSize - sizeof process));
            if (process == GetCurrentProcessId()) {
                const std::lock_guard lock(mutex_);
                lines_.push_back(text);
            }
            SetEvent(bufferReady_.get());
        }
    }

    win32::UniqueHandle bufferReady_, dataReady_, mapping_;
    void* view_ = nullptr;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<std::string> lines_;
    std::thread reader_;
};

} // namespace moyuan::testing_support
