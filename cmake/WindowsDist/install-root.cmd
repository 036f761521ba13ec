@echo off
rem Installs the default root of the simulated network: the network description
rem files under C:\ARVEN\dce and C:\Vorlin\dce, and the registry keys of the drive
rem configuration tool that the library checks at connect (32-bit registry view).
rem Run it once from the folder it ships in; run it again to restore the defaults.
setlocal
set "here=%~dp0"
xcopy /e /y /q "%here%root\C\*" C:\ >nul
if errorlevel 1 goto failed
reg import "%here%root\registry.reg" /reg:32 >nul 2>&1
if errorlevel 1 goto failed
echo Default root installed.
exit /b 0
:failed
echo Installing the default root failed (administrator rights are needed for HKLM). 1>&2
exit /b 1
