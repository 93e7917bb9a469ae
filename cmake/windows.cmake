# The Windows side: the Win32 form runtime, the GDI snapshot, resources and the executable.

set(win32_runtime_sources
  runtime/win32/balloon.cpp runtime/win32/button.cpp runtime/win32/dib.cpp
  runtime/win32/balloon_notice.cpp runtime/win32/covered_controls.cpp
  runtime/win32/dll_search.cpp runtime/win32/failure_trace.cpp runtime/win32/layered_composition.cpp
  runtime/win32/display_colours.cpp runtime/win32/loupe.cpp
  runtime/win32/draw_panel.cpp runtime/win32/fatal_error.cpp runtime/win32/main_window.cpp
  runtime/win32/picture_box.cpp runtime/win32/wide_text.cpp
  runtime/win32/win32_form_runtime.cpp runtime/win32/window_builder.cpp
  runtime/win32/window_geometry.cpp runtime/win32/dpi.cpp
  runtime/win32/text_input_box.cpp runtime/win32/file_writer.cpp runtime/win32/temporary_file.cpp
  runtime/win32/runtime_texts.cpp
  runtime/win32/input_refusal.cpp runtime/win32/screen_area.cpp
  runtime/win32/clipboard.cpp runtime/win32/gdi_snapshot.cpp)
moyuan_gbk_texts(runtime/win32/runtime_texts.cpp)

if(CMAKE_SYSTEM_PROCESSOR MATCHES "64")
  set(MANIFEST_ARCH amd64)
else()
  set(MANIFEST_ARCH x86)
endif()
configure_file(forms/app.manifest.in ${generated}/app.manifest @ONLY)

if(MSVC)
  set(static_runtime "")
  set(wide_entry "")
else()
  # Static runtime: the exe imports only system DLLs. wWinMain is the entry.
  set(static_runtime -static -static-libgcc -static-libstdc++)
  set(wide_entry -municode)
endif()
set(win32_system_libs comctl32 gdi32 user32)

# The Win32 runtime. Every executable links the same one.
add_library(moyuan_win32_runtime STATIC ${win32_runtime_sources})
moyuan_layer_headers(moyuan_win32_runtime runtime/win32)
target_link_libraries(moyuan_win32_runtime PUBLIC moyuan_runtime_portable ${win32_system_libs})
target_compile_definitions(moyuan_win32_runtime PUBLIC UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
target_link_options(moyuan_win32_runtime PUBLIC ${static_runtime})

# The entry layer: what puts the runtime and the program together, shared by every entry.
add_library(moyuan_entry STATIC entry/process_start.cpp)
moyuan_layer_headers(moyuan_entry entry)
target_link_libraries(moyuan_entry PUBLIC moyuan_app moyuan_win32_runtime)

# An executable of the program: its entry source(s), the resources and the process start.
function(moyuan_executable name)
  add_executable(${name} WIN32 ${ARGN} forms/app.rc)
  target_link_libraries(${name} PRIVATE moyuan_entry)
  target_link_options(${name} PRIVATE ${wide_entry})
  target_include_directories(${name} PRIVATE ${generated} ${PROJECT_SOURCE_DIR}/forms)
  if(MSVC)
    # The manifest comes from app.rc; the linker must not add one of its own.
    target_link_options(${name} PRIVATE /MANIFEST:NO)
  endif()
  set_source_files_properties(forms/app.rc PROPERTIES
    OBJECT_DEPENDS "${PROJECT_SOURCE_DIR}/forms/art/app.ico;${generated}/app.manifest")
endfunction()

moyuan_executable(moyuan_capture entry/process_entry.cpp)
if(NOT MSVC)
  # The release executable goes out without symbols or debug sections, and without the time
  # of its link in its header: the same commit links to the same bytes. Its link map stays
  # beside it: the tests and the release read there which libraries went in.
  target_link_options(moyuan_capture PRIVATE -s -Wl,--no-insert-timestamp
    -Wl,-Map=$<TARGET_FILE_DIR:moyuan_capture>/moyuan_capture.map)
endif()

if(MOYUAN_TESTS)
  # The test-hooks build: the same runtime and program under an entry of the tests' own.
  moyuan_executable(moyuan_capture_testhooks tests/hooks/hooks_entry.cpp tests/hooks/allocation_limit.cpp)
endif()
