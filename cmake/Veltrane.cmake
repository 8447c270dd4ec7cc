# Helpers shared by every folder.

# Collect the C++ sources of a folder tree (new files are picked up on the next build).
function(veltrane_sources out_var dir)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS
    ${dir}/*.cpp ${dir}/*.h)
  set(${out_var} ${_srcs} PARENT_SCOPE)
endfunction()

function(veltrane_pch target)
  target_precompile_headers(${target} PRIVATE
    <QtCore/QString>
    <QtCore/QList>
    <QtCore/QObject>
    <QtCore/QByteArray>
    <QtCore/QDateTime>
    <QtCore/QUuid>
    <nlohmann/json.hpp>
    <string>
    <vector>
    <optional>
    <variant>
    <functional>
    <memory>)
endfunction()
