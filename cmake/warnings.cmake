# Warning lists, named once. Every target of the project takes them through
# introWarnings(); INTRO_WERROR turns them into errors (CI does).
set(INTRO_WARNINGS_COMMON
  -Wall -Wextra -Wpedantic
  -Wconversion -Wsign-conversion
  -Wshadow -Wcast-align -Wnull-dereference
  -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual
  -Wimplicit-fallthrough -Wundef -Wdouble-promotion)

# gcc 12 at -O3 reports overlapping copies inside its own std::string
# operator+ (a false -Wrestrict of that release); the warning stays on
# in clang.
set(INTRO_WARNINGS_GCC -Wno-restrict)

function(introWarnings target)
  target_compile_options(${target} PRIVATE ${INTRO_WARNINGS_COMMON})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE ${INTRO_WARNINGS_GCC})
  endif()
  if(INTRO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# The show's dialect: no exceptions, no RTTI, so a slip into either fails to
# compile rather than quietly needing a runtime the DOS build lacks.
function(introShowCode target)
  introWarnings(${target})
  target_compile_options(${target} PRIVATE -fno-exceptions -fno-rtti)
endfunction()

# Tests spell their cases as plain int literals; the narrowing warnings
# would only ask for casts there.
function(introTestWarnings target)
  introWarnings(${target})
  target_compile_options(${target} PRIVATE -Wno-conversion -Wno-sign-conversion)
endfunction()
