# INTRO_SANITIZERS="address;undefined" builds every target with those
# sanitizers, stopping at the first report.
if(INTRO_SANITIZERS)
  list(JOIN INTRO_SANITIZERS "," introSanitizerList)
  add_compile_options(-fsanitize=${introSanitizerList} -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${introSanitizerList})
endif()
