// Calls a function on a stack that is not 16-byte aligned, as 32-bit Windows may when it
// calls into a program (it promises 4 bytes), and catches the fault that code assuming 16
// bytes makes there. 32-bit x86 only.
#pragma once

#include <cstdint>

namespace moyuan::testing_support {

struct MisalignedCall {
    bool returned = false;          // false: the function faulted
    std::uint32_t faultCode = 0;    // the exception's code when it faulted
    std::uintptr_t faultAddress = 0; // where
};

// Calls fn(context) with the stack pointer `offset` bytes (0, 4, 8 or 12) below a 16-byte
// boundary at the call instruction. A fault inside fn is caught (the call returns with
// returned = false); what fn had under way is abandoned.
MisalignedCall callWithStackOffBy(unsigned offset, void (*fn)(void*), void* context);

} // namespace moyuan::testing_support
