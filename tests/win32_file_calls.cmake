# Every call with which the Windows build touches a file or a folder goes
# through Win32Calls (src/platform/win32_calls.cc), the one seam where the
# fault sweep makes each of them fail: no other object of the platform
# library may make one. Read from what each object imports (nm), not from the
# sources, so that neither a macro (CreateFile for CreateFileW), nor a call
# spelled without "::", nor a name in a comment decides; C functions (Win32 or
# the C runtime's) are held to the list below, which names the calls that
# touch no file, and C++ to no file operation of std::filesystem or of the
# file streams.
#
#   cmake -DNM=... -DLIBRARY=libbigindex_platform.a -DTABLE=win32_calls.cc.obj -P win32_file_calls.cmake

cmake_minimum_required(VERSION 3.25)

set(touch_no_file
  # Errors, strings, memory and the C runtime's own.
  GetLastError SetLastError FormatMessageW LocalFree MultiByteToWideChar WideCharToMultiByte
  CompareStringOrdinal memcmp memcpy memmove memset strlen wcslen strerror _errno
  # Threads, locks, waits, the folder hold's mutex once made, the process.
  CreateThread WaitForSingleObject ReleaseMutex AcquireSRWLockExclusive ReleaseSRWLockExclusive
  SleepConditionVariableSRW WakeConditionVariable WakeAllConditionVariable Sleep nanosleep
  ExitProcess SetConsoleCtrlHandler GetModuleHandleW GetProcAddress
  # A DACL or a descriptor already in memory.
  GetAclInformation GetSecurityDescriptorControl
  # Languages, the environment, the console and the standard streams.
  GetUserDefaultUILanguage LCIDToLocaleName GetLocaleInfoEx GetEnvironmentVariableW
  GetConsoleMode GetStdHandle WriteConsoleW __acrt_iob_func _fileno _get_osfhandle fflush fwrite
  # Names only: the program's own, a folder's full spelling, the temporary folder's.
  GetModuleFileNameW GetFullPathNameW GetTempPathW)
# What one object may call besides: the kind of the standard handles.
set(touch_no_file_system_win32.cc.obj GetFileType)
# The compiler's runtime: exceptions, unwinding, the stack probe, printf.
set(runtime_prefix "^(__cxa_|_Unwind_|__gxx_|___chkstk|__mingw_)")
set(file_operation_cxx "^_ZNK?St10filesystem|basic_(i|o)?fstream|basic_filebuf")
set(path_cxx "^_ZNK?St10filesystem(7__cxx11)?(4path|16filesystem_error)")

execute_process(COMMAND ${NM} -u ${LIBRARY} OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} -u ${LIBRARY} failed (${status})")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(member "")
set(seen_table FALSE)
set(faults "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ ]+):$")
    set(member ${CMAKE_MATCH_1})
    if(member STREQUAL TABLE)
      set(seen_table TRUE)
    endif()
    continue()
  endif()
  if(NOT line MATCHES "^ +U (.+)$" OR member STREQUAL TABLE)
    continue()
  endif()
  set(symbol ${CMAKE_MATCH_1})
  if(symbol MATCHES "^_Z")
    if(symbol MATCHES "${file_operation_cxx}" AND NOT symbol MATCHES "${path_cxx}")
      list(APPEND faults "${member}: ${symbol}")
    endif()
    continue()
  endif()
  string(REGEX REPLACE "^__imp_" "" call "${symbol}")
  if(call MATCHES "${runtime_prefix}" OR call IN_LIST touch_no_file
     OR call IN_LIST touch_no_file_${member})
    continue()
  endif()
  list(APPEND faults "${member}: ${call}")
endforeach()
if(NOT seen_table)
  message(FATAL_ERROR "${LIBRARY} holds no ${TABLE}: the table of calls was not found")
endif()
if(faults)
  list(REMOVE_DUPLICATES faults)
  list(JOIN faults "\n  " shown)
  message(FATAL_ERROR "Calls made outside Win32Calls (route a file call through the table, or "
                      "name a call that touches no file in ${CMAKE_CURRENT_LIST_FILE}):\n  ${shown}")
endif()
message(STATUS "Every file call of ${LIBRARY} goes through ${TABLE}")
