#include "runtime/win32/failure_trace.h"

namespace moyuan::win32 {

namespace {

// Appends a text to the line, as far as it fits before the room kept for what follows it.
int append(wchar_t* out, int at, int limit, const wchar_t* text) {
    while (text && *text && at < limit) out[at++] = *text++;
    return at;
}

int appendDecimal(wchar_t* out, int at, DWORD value) {
    wchar_t digits[10];
    int count = 0;
    do {
        digits[count++] = static_cast<wchar_t>(L'0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0) out[at++] = digits[--count];
    return at;
}

} // namespace

int formatFailureTrace(const wchar_t* call, DWORD error, wchar_t* out) {
    static constexpr wchar_t kPrefix[] = L"moyuan: ";
    static constexpr wchar_t kMiddle[] = L" failed, error ";
    // Room after the call's name: the middle, ten digits, the line end and the terminator.
    constexpr int kTail = static_cast<int>(sizeof kMiddle / sizeof(wchar_t)) - 1 + 10 + 2;
    int at = append(out, 0, kFailureTraceMaxChars, kPrefix);
    at = append(out, at, kFailureTraceMaxChars - kTail, call ? call : L"(unnamed call)");
    at = append(out, at, kFailureTraceMaxChars, kMiddle);
    at = appendDecimal(out, at, error);
    out[at++] = L'\n';
    out[at] = L'\0';
    return at;
}

void traceFailure(const wchar_t* call, DWORD error) {
    const DWORD lastError = GetLastError();
    wchar_t line[kFailureTraceMaxChars];
    formatFailureTrace(call, error, line);
    OutputDebugStringW(line);
    SetLastError(lastError);
}

} // namespace moyuan::win32
