# The asset compiler for a cross build (the web page): built for the build
# machine by its own compiler, as a separate CMake project, and known here
# as the imported program `assetc` that assets/ runs.
include(ExternalProject)
find_program(INTRO_BUILD_MACHINE_CXX NAMES c++ g++ clang++ REQUIRED)
set(buildMachineDir ${CMAKE_BINARY_DIR}/buildMachine)
ExternalProject_Add(buildMachineAssetc
  SOURCE_DIR ${PROJECT_SOURCE_DIR}/host/web/buildMachine
  BINARY_DIR ${buildMachineDir}
  CMAKE_ARGS
    -DCMAKE_CXX_COMPILER=${INTRO_BUILD_MACHINE_CXX}
    -DCMAKE_BUILD_TYPE=Release
    -DINTRO_WERROR=${INTRO_WERROR}
  BUILD_COMMAND ${CMAKE_COMMAND} --build ${buildMachineDir} --target assetc
  BUILD_BYPRODUCTS ${buildMachineDir}/assetc/assetc
  BUILD_ALWAYS ON
  INSTALL_COMMAND "")
add_executable(assetc IMPORTED GLOBAL)
set_target_properties(assetc PROPERTIES IMPORTED_LOCATION ${buildMachineDir}/assetc/assetc)
add_dependencies(assetc buildMachineAssetc)
