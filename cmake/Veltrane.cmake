# Helpers shared by every folder, and what keeps a build from nothing cheap (docs/BUILDING.md).

# Collect the C++ sources of a folder tree (new files are picked up on the next build).
function(veltrane_sources out_var dir)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS
    ${dir}/*.cpp ${dir}/*.h)
  # A folder's screens/ is a library of its own, above the session (ARCHITECTURE.md).
  list(FILTER _srcs EXCLUDE REGEX "^${dir}/screens/")
  set(${out_var} ${_srcs} PARENT_SCOPE)
endfunction()

# veltrane_library_soname(<out> <library file> <stem>): the versioned name (lib<stem>.so.N) of
# the library a pkg-config link points at, for code that opens that library when first used.
function(veltrane_library_soname out library stem)
  get_filename_component(_real ${library} REALPATH)
  get_filename_component(_name ${_real} NAME)
  string(REGEX MATCH "^lib${stem}\\.so\\.[0-9]+" _soname ${_name})
  if(NOT _soname)
    message(FATAL_ERROR "No versioned name for lib${stem} (found ${_real})")
  endif()
  set(${out} ${_soname} PARENT_SCOPE)
endfunction()

# ---- Unity builds ----
# Each target compiles its sources in batches, one compiler run per batch, so the headers and
# the template code they instantiate are compiled once per batch instead of once per file.
# Files of a batch share one translation unit: file-local helpers (anonymous namespace or
# static) need names no other file of the same target uses. -DCMAKE_UNITY_BUILD=OFF builds
# file by file.
if(NOT DEFINED CMAKE_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
endif()
if(NOT DEFINED CMAKE_UNITY_BUILD_BATCH_SIZE)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 16)
endif()
if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # In a batch every source but the first counts as a header, so GCC would warn about each
  # file-local type a template of that file uses.
  add_compile_options(-Wno-subobject-linkage)
endif()

# A static library's objects need no other library built first, only their generated headers.
set(CMAKE_OPTIMIZE_DEPENDENCIES ON)

# ---- Resources ----
# veltrane_resources(<target> <file.qrc>... [OPTIONS <rcc option>...]): fonts, samples and other large resources go
# through rcc's two passes, which put the data straight into an object file; compiled as a
# C++ array instead they cost seconds per megabyte. In a static library the code names each
# one with Q_INIT_RESOURCE(<qrc name>), or the linker leaves it out.
function(veltrane_resources target)
  qt_add_big_resources(_objects ${ARGN})
  target_sources(${target} PRIVATE ${_objects})
endfunction()

# ---- QML ----
# veltrane_qml_bytecode(<target>): qmlcachegen compiles the module's QML files to bytecode
# only, which the engine runs as it runs any QML it loads. The C++ it otherwise writes for
# each binding it can type was a third of what the QML libraries cost to compile.
function(veltrane_qml_bytecode target)
  set_property(TARGET ${target} APPEND PROPERTY QT_QMLCACHEGEN_ARGUMENTS --only-bytecode)
endfunction()

# ---- moc ----
# veltrane_moc_when_needed(<target>): AUTOMOC's step (a compiler run and a scan of every
# file) runs for a test or benchmark target only when one of its sources declares a QObject,
# gadget or meta-object namespace. Decided when CMake configures: after adding Q_OBJECT to an
# existing file there, re-run cmake (a new file re-runs it by itself).
function(veltrane_moc_when_needed target)
  get_target_property(_sources ${target} SOURCES)
  get_target_property(_dir ${target} SOURCE_DIR)
  foreach(_file ${_sources})
    get_filename_component(_file ${_file} ABSOLUTE BASE_DIR ${_dir})
    if(EXISTS ${_file})
      file(STRINGS ${_file} _declares REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|QML_ELEMENT")
      if(_declares)
        return()
      endif()
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
endfunction()

# ---- Linker ----
# lld (or mold) links the test executables several times faster than ld.bfd; the default
# linker stays when neither works here.
set(VELTRANE_LINKER "auto" CACHE STRING "Linker passed to -fuse-ld (auto: lld, then mold, then the default)")
include(CheckLinkerFlag)
if(VELTRANE_LINKER STREQUAL "auto")
  set(_linkers lld mold)
elseif(VELTRANE_LINKER STREQUAL "default")
  set(_linkers "")
else()
  set(_linkers ${VELTRANE_LINKER})
endif()
foreach(_ld ${_linkers})
  check_linker_flag(CXX "-fuse-ld=${_ld}" VELTRANE_LINKER_${_ld}_WORKS)
  if(VELTRANE_LINKER_${_ld}_WORKS)
    add_link_options("-fuse-ld=${_ld}")
    break()
  endif()
endforeach()

# ---- Shared precompiled headers ----
# One precompiled header for every library and program, one for every test executable. Each is
# owned by a target that compiles nothing else; the others reuse it. GCC uses a precompiled
# header only when it was made with the same -fPIC and without macros the user lacks, so the
# owners link only what every user links (Qt6::Core brings -fPIC to all). -Winvalid-pch,
# which CMake adds, names any file that falls back to reading the headers.
set(VELTRANE_PCH_HEADERS
  <QtCore/QByteArray>
  <QtCore/QDateTime>
  <QtCore/QDir>
  <QtCore/QFile>
  <QtCore/QFileInfo>
  <QtCore/QList>
  <QtCore/QObject>
  <QtCore/QRegularExpression>
  <QtCore/QSet>
  <QtCore/QString>
  <QtCore/QStringList>
  <QtCore/QUrl>
  <QtCore/QUuid>
  <qcoro/qcorotask.h>
  <nlohmann/json.hpp>
  <algorithm>
  <array>
  <chrono>
  <cmath>
  <cstdint>
  <functional>
  <limits>
  <map>
  <memory>
  <optional>
  <set>
  <span>
  <string>
  <string_view>
  <utility>
  <variant>
  <vector>)

function(veltrane_add_pch_owner name)
  cmake_parse_arguments(ARG "" "" "LIBS;HEADERS" ${ARGN})
  add_library(${name} OBJECT ${PROJECT_SOURCE_DIR}/cmake/PchOwner.cpp)
  target_link_libraries(${name} PRIVATE Qt6::Core QCoro6::Core nlohmann_json::nlohmann_json ${ARG_LIBS})
  target_precompile_headers(${name} PRIVATE ${VELTRANE_PCH_HEADERS} ${ARG_HEADERS})
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF AUTOMOC OFF)
endfunction()

# Some pkg-config packages add -pthread (which defines _REENTRANT) to the folders that use
# them; everything compiles with it so that one precompiled header fits all.
add_compile_options(-pthread)
veltrane_add_pch_owner(veltrane_pch)

# veltrane_pch(<target> [TESTS]): <target> reuses the shared precompiled header (TESTS: the
# test executables' one, which adds GoogleTest).
function(veltrane_pch target)
  cmake_parse_arguments(ARG "TESTS" "" "" ${ARGN})
  if(ARG_TESTS)
    target_precompile_headers(${target} REUSE_FROM veltrane_test_pch)
  else()
    target_precompile_headers(${target} REUSE_FROM veltrane_pch)
  endif()
  # Whether the target runs moc is settled once its folder is read (veltrane_moc_when_needed).
  # A deferred call reads its arguments' variables when it runs, hence EVAL.
  cmake_language(EVAL CODE "cmake_language(DEFER CALL _veltrane_moc_in_batch [[${target}]])")
endfunction()

# AUTOMOC gathers a target's moc output in mocs_compilation.cpp, which CMake compiles on its
# own and without the precompiled header: every header of a moc'd class was read again there,
# at the cost of a whole batch in a big folder. The file joins the target's last batch instead.
function(_veltrane_moc_in_batch target)
  get_target_property(_automoc ${target} AUTOMOC)
  get_target_property(_unity ${target} UNITY_BUILD)
  get_target_property(_bin ${target} BINARY_DIR)
  set(_mocs ${_bin}/${target}_autogen/mocs_compilation.cpp)
  if(NOT _automoc)
    return()
  elseif(NOT _unity)
    # On its own the file is often empty; loading the precompiled header costs seconds even
    # then (GCC instantiates the header's pending templates in every file).
    set_source_files_properties(${_mocs} TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    return()
  endif()
  set(_in_batch ${_bin}/${target}_mocs_in_batch.cpp)
  file(CONFIGURE OUTPUT ${_in_batch} CONTENT "#include \"${_mocs}\"\n")
  target_sources(${target} PRIVATE ${_in_batch})
  set_source_files_properties(${_mocs} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
endfunction()

# Tests compile at -O0 with assertions on; the code under test is the libraries', which keep
# the release flags. Against -O1 that costs a quarter less to compile, and the test run takes
# no longer (its time goes in the libraries and in QML). The ThreadSanitizer build keeps -O1.
function(veltrane_test_options target)
  if(NOT VELTRANE_TSAN)
    target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-O0>)
  endif()
endfunction()

# ---- Folder links ----
# veltrane_folder_target(<target> <dir> [ALIAS]): <target> is the library of the source folder
# <dir> (ALIAS: one more library of a folder already named, such as its QML plugin).
function(veltrane_folder_target target dir)
  cmake_parse_arguments(ARG "ALIAS" "" "" ${ARGN})
  if(IS_ABSOLUTE ${dir})
    file(RELATIVE_PATH dir ${PROJECT_SOURCE_DIR} ${dir})
  endif()
  set_property(GLOBAL PROPERTY VELTRANE_FOLDER_DIR_${target} ${dir})
  if(NOT ARG_ALIAS)
    set_property(GLOBAL APPEND PROPERTY VELTRANE_FOLDER_TARGETS ${target})
  endif()
endfunction()

# veltrane_check_folder_links(): called once every folder is declared. Writes each folder's
# links (folder-links.tsv) and makes every folder library wait for scripts/check-folder-links,
# so an include or QML import of a folder not linked, a link nothing uses, or links in a
# circle stop the build.
function(veltrane_check_folder_links)
  find_package(Python3 COMPONENTS Interpreter REQUIRED)
  get_property(_targets GLOBAL PROPERTY VELTRANE_FOLDER_TARGETS)
  set(_table "")
  set(_watched "")
  foreach(_target ${_targets})
    get_property(_dir GLOBAL PROPERTY VELTRANE_FOLDER_DIR_${_target})
    get_target_property(_links ${_target} LINK_LIBRARIES)
    set(_linked "")
    foreach(_link ${_links})
      # A plugin linked only where the program wants plugins (veltrane_plugins_unless_registered).
      string(REGEX REPLACE "^\\$<\\$<NOT:\\$<BOOL:\\$<TARGET_PROPERTY:VELTRANE_NO_QML_PLUGINS>>>:(.+)>$" "\\1" _link "${_link}")
      if(TARGET "${_link}")
        get_property(_link_dir GLOBAL PROPERTY VELTRANE_FOLDER_DIR_${_link})
        if(_link_dir)
          list(APPEND _linked ${_link_dir})
        endif()
      endif()
    endforeach()
    list(REMOVE_DUPLICATES _linked)
    list(JOIN _linked " " _linked)
    get_target_property(_uri ${_target} QT_QML_MODULE_URI)
    string(APPEND _table "${_dir}\t${_uri}\t${_linked}\n")
    file(GLOB_RECURSE _files CONFIGURE_DEPENDS
      ${PROJECT_SOURCE_DIR}/${_dir}/*.h ${PROJECT_SOURCE_DIR}/${_dir}/*.hpp
      ${PROJECT_SOURCE_DIR}/${_dir}/*.cpp ${PROJECT_SOURCE_DIR}/${_dir}/*.qml)
    list(APPEND _watched ${_files})
  endforeach()
  set(_tsv ${PROJECT_BINARY_DIR}/folder-links.tsv)
  file(GENERATE OUTPUT ${_tsv} CONTENT "${_table}")
  set(_stamp ${PROJECT_BINARY_DIR}/folder-links.checked)
  add_custom_command(OUTPUT ${_stamp}
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/check-folder-links ${PROJECT_SOURCE_DIR} ${_tsv}
    COMMAND ${CMAKE_COMMAND} -E touch ${_stamp}
    DEPENDS ${PROJECT_SOURCE_DIR}/scripts/check-folder-links ${_tsv} ${_watched}
    COMMENT "Checking that each folder uses exactly the folders it links"
    VERBATIM)
  add_custom_target(veltrane_folder_links DEPENDS ${_stamp})
  foreach(_target ${_targets})
    add_dependencies(${_target} veltrane_folder_links)
  endforeach()
endfunction()
