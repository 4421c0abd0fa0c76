@echo off
rem Runs osplotm for the board's event or for Task Scheduler: it splits the
rem display file that OSPLOTM.CFG names into OSPLOT1.BBS, OSPLOT2.BBS, ...
rem Keep this file beside osplotm.exe and OSPLOTM.CFG; it runs there.
rem The panel's text and any report go to OSPLOTM.OUT, so that nothing
rem waits for a key. It ends with osplotm's errorlevel.
cd /d "%~dp0"
osplotm.exe > OSPLOTM.OUT
if errorlevel 255 goto failed
if errorlevel 2 goto stopped
if errorlevel 1 goto missing
echo osplotm: the display files are written (errorlevel 0).
exit /b 0

:failed
echo osplotm: the run failed (errorlevel 255); the report is in OSPLOTM.OUT.
exit /b 255

:missing
echo osplotm: OSPLOTM.CFG or the display file is missing (errorlevel 1); see OSPLOTM.ERR.
exit /b 1

:stopped
echo osplotm: the run was stopped (errorlevel %errorlevel%).
exit /b %errorlevel%
