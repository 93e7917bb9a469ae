#include "tests/win/misaligned_stack.h"

#include <windows.h>

#ifndef __i386__
#error "the misaligned-stack thunk is for 32-bit x86"
#endif

// The thunk, cdecl: moyuanCallOffBy(fn, context, offset). It keeps the caller's stack pointer,
// aligns the stack to 16 bytes, moves it `offset` bytes further down and calls fn(context).
// A fault handler resumes at moyuanCallFaulted, which returns 0 on the kept stack pointer.
extern "C" {
int moyuanCallOffBy(void (*fn)(void*), void* context, unsigned offset);
void moyuanCallFaulted();
std::uintptr_t moyuanKeptStack = 0;
}

asm(R"(
    .text
    .globl _moyuanCallOffBy
    .globl _moyuanCallFaulted
_moyuanCallOffBy:
    pushl %ebp
    movl  %esp, %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    movl  %esp, _moyuanKeptStack
    movl  8(%ebp), %eax
    movl  12(%ebp), %edx
    movl  16(%ebp), %ecx
    andl  $-16, %esp
    subl  %ecx, %esp
    subl  $12, %esp
    pushl %edx
    call  *%eax
    movl  $1, %eax
    jmp   1f
_moyuanCallFaulted:
    xorl  %eax, %eax
1:
    movl  _moyuanKeptStack, %esp
    popl  %edi
    popl  %esi
    popl  %ebx
    popl  %ebp
    ret
)");

namespace moyuan::testing_support {

namespace {

MisalignedCall* current = nullptr;

LONG CALLBACK resumeAfterFault(EXCEPTION_POINTERS* info) {
    const DWORD code = info->ExceptionRecord->ExceptionCode;
    // Only faults, not the debug and C++ exceptions that may pass through.
    const bool fault = code == EXCEPTION_ACCESS_VIOLATION || code == EXCEPTION_DATATYPE_MISALIGNMENT ||
                       code == EXCEPTION_PRIV_INSTRUCTION || code == EXCEPTION_ILLEGAL_INSTRUCTION;
    if (!current || !fault) return EXCEPTION_CONTINUE_SEARCH;
    current->faultCode = code;
    current->faultAddress = reinterpret_cast<std::uintptr_t>(info->ExceptionRecord->ExceptionAddress);
    info->ContextRecord->Eip = reinterpret_cast<DWORD>(&moyuanCallFaulted);
    return EXCEPTION_CONTINUE_EXECUTION;
}

} // namespace

MisalignedCall callWithStackOffBy(unsigned offset, void (*fn)(void*), void* context) {
    MisalignedCall call;
    current = &call;
    PVOID handler = AddVectoredExceptionHandler(1, resumeAfterFault);
    call.returned = moyuanCallOffBy(fn, context, offset % 16) != 0;
    RemoveVectoredExceptionHandler(handler);
    current = nullptr;
    return call;
}

} // namespace moyuan::testing_support
