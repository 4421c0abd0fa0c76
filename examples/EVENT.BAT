@echo off
rem Runs osplotm for the board's event or for Task Scheduler: it splits the
rem display file that OSPLOTM.CFG names into OSPLOT1.BBS, OSPLOT2.BBS, ...
rem Keep this file beside osplotm.exe and OSPLOTM.CFG; it runs there.
rem The panel's text and any report go to OSPLOTM.OUT, so that nothing
rem waits for a key. The line that says what went wrong, and the warnings
rem about a display file that splits in a surprising way, are added to
rem OSPLOTM.LOG: an event or a scheduled task runs unwatched, and its window
rem closes when it ends. A clean run adds nothing there. It ends with
rem osplotm's errorlevel.
cd /d "%~dp0"
osplotm.exe > OSPLOTM.OUT 2>> OSPLOTM.LOG
if errorlevel 255 goto failed
if errorlevel 2 goto stopped
if errorlevel 1 goto missing
echo osplotm: the display files are written (errorlevel 0).
exit /b 0

:failed
echo osplotm: the run failed (errorlevel 255); the report is in OSPLOTM.OUT, what to fix at the end of OSPLOTM.LOG.
exit /b 255

:missing
echo osplotm: OSPLOTM.CFG or the display file is missing (errorlevel 1); see OSPLOTM.ERR and the end of OSPLOTM.LOG.
exit /b 1

:stopped
echo osplotm: the run was stopped (errorlevel %errorlevel%).
exit /b %errorlevel%
