@echo off
rem Installs the default root of the simulated network: the network description
rem files under C:\ARVEN\dce and C:\Vorlin\dce, and the registry keys of the drive
rem configuration tool that the library checks at connect (32-bit registry view).
rem
rem   install-root.cmd             the default network: two K5 drives, X and Y
rem   install-root.cmd <scenario>  the same, with scenarios\<scenario>.dce as the
rem                                network of C:\ARVEN\dce (a ready-made fault)
rem
rem Run it from the folder it ships in; run it again without a name to restore the defaults.
setlocal
set "here=%~dp0"
set "scenario="
if "%~1"=="" goto install
rem A scenario is one of the files shipped in scenarios\, matched by its name alone,
rem so no argument can name a file elsewhere.
pushd "%here%scenarios"
for %%f in (*.dce) do if /i "%%~nf"=="%~1" set "scenario=%%~ff"
popd
if not defined scenario goto unknown
:install
xcopy /e /y /q "%here%root\C\*" C:\ >nul
if errorlevel 1 goto failed
if defined scenario copy /y "%scenario%" C:\ARVEN\dce\ethercat.dce >nul
if errorlevel 1 goto failed
reg import "%here%root\registry.reg" /reg:32 >nul 2>&1
if errorlevel 1 goto failed
if defined scenario (
  echo Scenario %~1 installed as the network of C:\ARVEN\dce.
) else (
  echo Default root installed.
)
exit /b 0
:unknown
>&2 echo Unknown scenario "%~1". The scenarios are:
pushd "%here%scenarios"
for %%f in (*.dce) do >&2 echo   %%~nf
popd
exit /b 2
:failed
>&2 echo Installing the default root failed (administrator rights are needed for HKLM).
exit /b 1
