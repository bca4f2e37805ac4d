// The DOS program's start and its gate to real mode.
//
// DOS starts the program in real mode. The stub checks for a 386 outside
// virtual-8086 mode, turns interrupts off, and runs the C++ program in
// 32-bit protected mode with flat 4 GB segments whose base is the image's
// first byte, so a link address is a pointer. It drops back to real mode
// only to call a BIOS or DOS service (realModeInterrupt). While interrupts
// stay off the processor never reads the IDT; the IDT is there so that a
// processor exception ends the program with a message instead of a reset,
// and so that the timer's IRQ 0 can reach a handler when one is hooked.
//
// Everything that 16-bit code touches lies in .stub, which the linker
// script places first, inside the first 64 KB of the image.

    .set codeSelector32, 0x08
    .set dataSelector32, 0x10
    .set codeSelector16, 0x18
    .set dataSelector16, 0x20
    .set exceptionVectors, 32
    .set protectedModeBit, 1
    .set interruptFlag, 0x0200
    .set dosService, 0x21
    .set dosPrintFunction, 0x09
    .set dosTerminateFailed, 0x4C01
    .set gateBlockDwords, 9           // sizeof(dos::RealModeRegisters) / 4

// Every data segment register, the stack's included, from one selector.
    .macro loadDataSegments selector
    mov \selector, %ax
    mov %ax, %ds
    mov %ax, %es
    mov %ax, %fs
    mov %ax, %gs
    mov %ax, %ss
    .endm

    .section .stub, "awx", @progbits

// ---------------------------------------------------------------------
// Start-up, in real mode. CS is the load segment; SS:SP is the real-mode
// stack that the executable's header asks for.
    .code16
    .globl dosEntry
dosEntry:
    mov %cs, %ax
    mov %ax, %ds
    mov %ax, loadSegment
    mov %ax, gateRealModeJump + 3     // the far jump's segment word
    mov %ss, realStackSegment
    mov %sp, realStackPointer

    // An 8086 keeps FLAGS bits 12-15 set, a 286 in real mode keeps them
    // clear; a 386 lets them change. Only 8086 instructions until then.
    // The flags go back as they were: a nested-task bit left set would
    // turn the first iret in protected mode into a task switch.
    pushf
    pushf
    pop %ax
    and $0x0FFF, %ax
    push %ax
    popf
    pushf
    pop %ax
    and $0xF000, %ax
    cmp $0xF000, %ax
    je notA386
    mov $0xF000, %ax
    push %ax
    popf
    pushf
    pop %ax
    test $0xF000, %ax
    jz notA386
    popf

    // With PE already set, a memory manager runs DOS in virtual-8086
    // mode, and protected mode cannot be entered from here.
    smsw %ax
    test $protectedModeBit, %al
    jnz inVirtual8086Mode

    cli
    movzwl loadSegment, %eax
    shl $4, %eax
    mov %eax, imageBase

    // The four segments all start at the image's first byte.
    mov $gdt + 8, %bx
    mov $4, %cx
1:  mov %eax, %edx
    mov %ax, 2(%bx)
    shr $16, %edx
    mov %dl, 4(%bx)
    mov %dh, 7(%bx)
    add $8, %bx
    loop 1b

    mov %eax, %edx
    add $gdt, %edx
    mov %edx, gdtRegister + 2
    mov %eax, %edx
    add $interruptDescriptorTable, %edx
    mov %edx, protectedIdtRegister + 2

    lgdtl gdtRegister
    mov %cr0, %eax
    or $protectedModeBit, %al
    mov %eax, %cr0
    ljmpl $codeSelector32, $protectedModeStart

notA386:
    mov $notA386Message, %dx
    jmp refuseToStart
inVirtual8086Mode:
    mov $virtual8086Message, %dx
refuseToStart:
    mov $dosPrintFunction << 8, %ax
    int $dosService
    mov $dosTerminateFailed, %ax
    int $dosService

// ---------------------------------------------------------------------
// Protected mode from here on.
    .code32
protectedModeStart:
    loadDataSegments $dataSelector32
    mov $protectedStackTop, %esp
    cld

    // DOS does not clear the memory beyond the loaded file.
    mov $bssStart, %edi
    mov $bssEnd, %ecx
    sub %edi, %ecx
    shr $2, %ecx
    xor %eax, %eax
    rep stosl

    xor %ebx, %ebx
1:  pushl exceptionEntries(, %ebx, 4)
    push %ebx
    call setInterruptGate
    add $8, %esp
    inc %ebx
    cmp $exceptionVectors, %ebx
    jb 1b
    lidtl protectedIdtRegister

    // dosMain ends the program through DOS and does not come back.
    call dosMain
2:  hlt
    jmp 2b

// void setInterruptGate(u32 vector, void (*entry)()): a 32-bit interrupt
// gate, so the handler runs with interrupts off.
    .globl setInterruptGate
setInterruptGate:
    mov 4(%esp), %ecx
    mov 8(%esp), %eax
    lea interruptDescriptorTable(, %ecx, 8), %edx
    mov %ax, (%edx)
    movw $codeSelector32, 2(%edx)
    movw $0x8E00, 4(%edx)
    shr $16, %eax
    mov %ax, 6(%edx)
    ret

// void realModeInterrupt(u32 vector, dos::RealModeRegisters* registers):
// runs the real-mode handler of the vector with the given registers, as
// the instruction int would, and writes back what it returns.
    .globl realModeInterrupt
realModeInterrupt:
    push %ebp
    push %ebx
    push %esi
    push %edi
    pushfl
    cli
    mov 24(%esp), %eax
    mov %al, gateVector
    mov 28(%esp), %esi
    mov %esi, gateCallerRegisters
    mov $gateRegisters, %edi
    mov $gateBlockDwords, %ecx
    cld
    rep movsl
    mov %esp, gateSavedStack
    ljmp $codeSelector16, $gateDown16

    .code16
gateDown16:
    // Real mode keeps the limits that the segment registers hold when PE
    // clears, so every one gets a 64 KB, 16-bit descriptor first.
    loadDataSegments $dataSelector16
    mov %cr0, %eax
    and $~protectedModeBit, %al
    mov %eax, %cr0
    // No stack may be touched before SS:SP is real again; the segment of
    // this jump was written in at start-up.
gateRealModeJump:
    ljmp $0, $gateInRealMode
gateInRealMode:
    mov %cs, %ax
    mov %ax, %ds
    mov %ax, %fs
    mov %ax, %gs
    mov realStackSegment, %ss
    mov realStackPointer, %sp
    lidtl realModeIdtRegister

    // int n, with n a variable: push the flags, then call the vector
    // table's entry far.
    xor %ax, %ax
    mov %ax, %es
    movzbw gateVector, %bx
    shl $2, %bx
    mov %es:(%bx), %eax
    mov %eax, gateTarget
    pushf
    testb $1, interruptsInRealMode
    jz 1f
    mov %sp, %bp
    orw $interruptFlag, (%bp)
1:  mov gateRegisters + 0, %eax
    mov gateRegisters + 4, %ebx
    mov gateRegisters + 8, %ecx
    mov gateRegisters + 12, %edx
    mov gateRegisters + 16, %esi
    mov gateRegisters + 20, %edi
    mov gateRegisters + 24, %ebp
    mov gateRegisters + 30, %es
    mov gateRegisters + 28, %ds
    lcall *%cs:gateTarget

    // BIOS and DOS may have turned interrupts on.
    cli
    mov %eax, %cs:gateRegisters + 0
    mov %ebx, %cs:gateRegisters + 4
    mov %ecx, %cs:gateRegisters + 8
    mov %edx, %cs:gateRegisters + 12
    mov %esi, %cs:gateRegisters + 16
    mov %edi, %cs:gateRegisters + 20
    mov %ebp, %cs:gateRegisters + 24
    mov %ds, %cs:gateRegisters + 28
    mov %es, %cs:gateRegisters + 30
    pushf
    popw %cs:gateRegisters + 32

    mov %cs, %ax
    mov %ax, %ds
    lidtl protectedIdtRegister
    mov %cr0, %eax
    or $protectedModeBit, %al
    mov %eax, %cr0
    ljmpl $codeSelector32, $gateBackUp32

    .code32
gateBackUp32:
    loadDataSegments $dataSelector32
    mov gateSavedStack, %esp
    mov $gateRegisters, %esi
    mov gateCallerRegisters, %edi
    mov $gateBlockDwords, %ecx
    cld
    rep movsl
    popfl
    pop %edi
    pop %esi
    pop %ebx
    pop %ebp
    ret

// IRQ 0 while a handler is hooked on the timer's vector.
    .globl timerInterruptEntry
timerInterruptEntry:
    pushal
    push %ds
    push %es
    mov $dataSelector32, %ax
    mov %ax, %ds
    mov %ax, %es
    cld
    call timerInterrupt
    pop %es
    pop %ds
    popal
    iretl

// A spurious IRQ 7 needs no end of interrupt.
    .globl ignoredInterruptEntry
ignoredInterruptEntry:
    iretl

// Each exception vector pushes its number; cpuException does not return.
    .irp vector, 0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31
exceptionEntry\vector:
    push $\vector
    jmp exceptionCommon
    .endr
exceptionCommon:
    pop %eax
    mov $dataSelector32, %dx
    mov %dx, %ds
    mov %dx, %es
    mov %dx, %ss
    mov $protectedStackTop, %esp
    cld
    push %eax
    call cpuException
3:  hlt
    jmp 3b

    .p2align 2
    .globl exceptionEntries
exceptionEntries:
    .irp vector, 0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31
    .long exceptionEntry\vector
    .endr

// ---------------------------------------------------------------------
// Data that 16-bit code reads and writes.
    .p2align 3
gdt:
    .quad 0
    .quad 0x00CF9A000000FFFF          // 32-bit code, 4 GB
    .quad 0x00CF92000000FFFF          // 32-bit data, 4 GB
    .quad 0x00009A000000FFFF          // 16-bit code, 64 KB
    .quad 0x000092000000FFFF          // 16-bit data, 64 KB
gdtEnd:

    .p2align 2
    .word 0
gdtRegister:
    .word gdtEnd - gdt - 1
    .long 0
    .word 0
protectedIdtRegister:
    .word exceptionVectors * 8 - 1
    .long 0
    .word 0
realModeIdtRegister:
    .word 0x3FF                       // the vector table at address 0
    .long 0

    .p2align 2
    .globl imageBase
imageBase:
    .long 0
gateRegisters:
    .fill gateBlockDwords, 4, 0
gateCallerRegisters:
    .long 0
gateSavedStack:
    .long 0
gateTarget:
    .long 0
loadSegment:
    .word 0
realStackSegment:
    .word 0
realStackPointer:
    .word 0
gateVector:
    .byte 0
// The interrupt flag that BIOS and DOS services run with. Interrupts stay
// off in protected mode unless a handler is hooked; DOS started the
// program with them on.
    .globl interruptsInRealMode
interruptsInRealMode:
    .byte 1

// One line each, DOS's own line end.
notA386Message:
    .ascii "This program needs a 386 or later processor.\r\n$"
virtual8086Message:
    .ascii "This program cannot start under a memory manager (EMM386, QEMM): run plain DOS.\r\n$"

    .bss
    .p2align 3
interruptDescriptorTable:
    .fill exceptionVectors * 8, 1, 0
