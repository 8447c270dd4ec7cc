// Compiles to nothing: its target only owns a shared precompiled header (cmake/Veltrane.cmake).
