@echo off
rem Runs osplotm for the board's event or for Task Scheduler: it splits the
rem display file that OSPLOTM.CFG names into OSPLOT1.BBS, OSPLOT2.BBS, ...
rem Keep this file beside osplotm.exe and OSPLOTM.CFG; it runs there.
rem The panel's text and any report go to OSPLOTM.OUT, so that nothing
rem waits for a key. The line that says what went wrong, and the warnings
rem about a display file that splits in a surprising way, are added to
rem OSPLOTM.LOG under a line with the date and time of the run: an event or
rem a scheduled task runs unwatched, and its window closes when it ends. A
rem clean run adds nothing there. For a run that osplotm could not tell of
rem itself (osplotm.exe missing, crashed or ended by Windows), this file adds
rem its own line. It ends with osplotm's errorlevel; any but 0 is a failure.
setlocal
cd /d "%~dp0"
set started=%DATE% %TIME%
set dated=
if not exist osplotm.exe goto absent
.\osplotm.exe > OSPLOTM.OUT 2> OSPLOTM.TMP
set status=%ERRORLEVEL%
if exist OSPLOTM.TMP for %%F in (OSPLOTM.TMP) do if %%~zF GTR 0 call :log_file OSPLOTM.TMP
if exist OSPLOTM.TMP del OSPLOTM.TMP
rem The highest first: a crash (an exception code such as 0xC0000005) is
rem a negative errorlevel, and a program cmd could not start is 9009.
if %status% EQU 9009 goto not_started
if %status% GTR 255 goto unknown
if %status% EQU 255 goto failed
if %status% GTR 128 goto stopped
if %status% GTR 1 goto unknown
if %status% EQU 1 goto missing
if %status% NEQ 0 goto crashed
echo osplotm: the display files are written (errorlevel 0).
rem A web page of the screens just written, to look them over in a
rem browser: remove "rem" from the next line, with the output directory
rem that OSPLOTM.CFG names in place of DISPLAY.
rem .\osplotm.exe --html DISPLAY\OSPLOT*.BBS > screens.html 2>> OSPLOTM.LOG
exit /b 0

:failed
echo osplotm: the run failed (errorlevel 255); the report is in OSPLOTM.OUT, what to fix at the end of OSPLOTM.LOG.
exit /b 255

:missing
echo osplotm: OSPLOTM.CFG or the display file is missing (errorlevel 1); see OSPLOTM.ERR and the end of OSPLOTM.LOG.
exit /b 1

:stopped
set told=osplotm: the run was stopped (errorlevel %status%).
goto tell

:absent
set status=9009
set told=osplotm: osplotm.exe is not beside EVENT.BAT, so it did not start (errorlevel 9009).
goto tell

:not_started
set told=osplotm: osplotm.exe did not start (errorlevel 9009).
goto tell

:crashed
set told=osplotm: osplotm.exe crashed or could not start (errorlevel %status%); the display files may be incomplete.
goto tell

:unknown
set told=osplotm: osplotm.exe ended with errorlevel %status%, not one of its own: the run did not finish.
goto tell

rem What osplotm could not tell of itself, on the screen and in OSPLOTM.LOG.
:tell
echo %told%
call :date_the_log
>> OSPLOTM.LOG echo %told%
exit /b %status%

rem Adds a file's lines to OSPLOTM.LOG, the run's date and time first.
:log_file
call :date_the_log
type %1 >> OSPLOTM.LOG
exit /b 0

rem The line that opens the run's lines in OSPLOTM.LOG, once a run.
:date_the_log
if defined dated exit /b 0
>> OSPLOTM.LOG echo %started%
set dated=yes
exit /b 0
