/* The DOS program's MZ executable: a 32-byte header that this script
   writes, then the image, linked at address 0, so that a link address is
   both the offset in the loaded image and a pointer in the flat segments
   based at the image's first byte. The executable has no relocations; the
   stub patches the one far jump that needs the load segment. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(dosEntry)

headerBytes = 32;
pageBytes = 512;
paragraphBytes = 16;
realStackBytes = 2048;
protectedStackBytes = 16384;

SECTIONS
{
  /* The stub first: its 16-bit code and data must lie in the first 64 KB. */
  .text 0 : AT(headerBytes) {
    KEEP(*(.stub))
    *(.text .text.*)
  }
  .rodata : { *(.rodata .rodata.*) }
  .data : {
    *(.data .data.*)
    . = ALIGN(paragraphBytes);
  }
  fileImageBytes = .;

  /* Not in the file: DOS provides the memory, the stub clears .bss. */
  .bss (NOLOAD) : ALIGN(paragraphBytes) {
    bssStart = .;
    *(.bss .bss.*)
    *(COMMON)
    . = ALIGN(4);
    bssEnd = .;
  }
  .stacks (NOLOAD) : ALIGN(paragraphBytes) {
    realStackBase = .;
    . += realStackBytes;
    . = ALIGN(paragraphBytes);
    . += protectedStackBytes;
    protectedStackTop = .;
  }
  memoryImageBytes = .;

  /* The program runs no global constructors: there is nothing to call them. */
  .init_array : { *(.init_array .init_array.* .ctors .ctors.*) }

  .mzheader 0x10000000 : AT(0) {
    SHORT(0x5A4D)                                          /* "MZ" */
    SHORT((headerBytes + fileImageBytes) % pageBytes)      /* bytes in the last page */
    SHORT((headerBytes + fileImageBytes + pageBytes - 1) / pageBytes)
    SHORT(0)                                               /* relocations */
    SHORT(headerBytes / paragraphBytes)
    SHORT((memoryImageBytes - fileImageBytes) / paragraphBytes)  /* extra memory, least */
    SHORT((memoryImageBytes - fileImageBytes) / paragraphBytes)  /* and most */
    SHORT(realStackBase / paragraphBytes)                  /* SS, from the load segment */
    SHORT(realStackBytes)                                  /* SP */
    SHORT(0)                                               /* checksum */
    SHORT(dosEntry)                                        /* IP */
    SHORT(0)                                               /* CS, from the load segment */
    SHORT(headerBytes)                                     /* relocation table offset */
    SHORT(0)                                               /* overlay */
    LONG(0)
  }

  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) }
}

ASSERT(SIZEOF(.init_array) == 0, "the DOS program has no global constructors to run")
ASSERT(realStackBase % paragraphBytes == 0, "the real-mode stack must start on a paragraph")
