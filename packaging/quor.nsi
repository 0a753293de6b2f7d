; The Windows installer: makensis -DVERSION=x.y.z -DBIN=folder -DICON=quor.ico -DOUT=setup.exe quor.nsi
; BIN holds quor.exe, the baker quor-bake.exe, the ten data files and the text files of the zip.
Unicode true
SetCompressor /SOLID lzma
!include "MUI2.nsh"
!include "FileFunc.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quor"

Name "Quor ${VERSION}"
OutFile "${OUT}"
; A 32-bit program: on 64-bit Windows this is Program Files (x86).
InstallDir "$PROGRAMFILES\Quor"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
Icon "${ICON}"
UninstallIcon "${ICON}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Quor"
VIAddVersionKey "FileDescription" "Quor ${VERSION} setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "Copyright (c) 2026 the Quor developers, MIT License"

!insertmacro MUI_PAGE_LICENSE "${BIN}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Every file the installer puts down, once: the uninstaller removes these and nothing else.
!macro QuorFiles action
  !insertmacro ${action} "quor.exe"
  !insertmacro ${action} "quor-bake.exe"
  !insertmacro ${action} "Vertices.sng"
  !insertmacro ${action} "Normals.sng"
  !insertmacro ${action} "TexCoords.sng"
  !insertmacro ${action} "TextureId.sng"
  !insertmacro ${action} "TexCoords2.sng"
  !insertmacro ${action} "Texture2Id.sng"
  !insertmacro ${action} "wall.tga"
  !insertmacro ${action} "ground.tga"
  !insertmacro ${action} "roof.tga"
  !insertmacro ${action} "lightmap.tga"
  !insertmacro ${action} "README.txt"
  !insertmacro ${action} "LICENSE.txt"
  !insertmacro ${action} "THIRD-PARTY-NOTICES.txt"
!macroend
!macro PutFile name
  File "${BIN}\${name}"
!macroend
!macro RemoveFile name
  Delete "$INSTDIR\${name}"
!macroend

Section "Quor"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  !insertmacro QuorFiles PutFile
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateDirectory "$SMPROGRAMS\Quor"
  CreateShortcut "$SMPROGRAMS\Quor\Quor.lnk" "$INSTDIR\quor.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Quor"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "the Quor developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\quor.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\Quor\Quor.lnk"
  RMDir "$SMPROGRAMS\Quor"
  !insertmacro QuorFiles RemoveFile
  Delete "$INSTDIR\uninstall.exe"
  ; Only an empty folder goes: pictures a user saved there stay.
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd

; Opening model files: the baker reads each of these. Quor is offered for them ("Open with" and
; the Quor.Model type) beside what is there already; an extension's default program stays.
!define MODEL_TYPE "Software\Classes\Quor.Model"
!define APPLICATION "Software\Classes\Applications\quor.exe"
!macro ModelExtensions action
  !insertmacro ${action} ".gltf"
  !insertmacro ${action} ".glb"
  !insertmacro ${action} ".obj"
  !insertmacro ${action} ".fbx"
  !insertmacro ${action} ".dae"
  !insertmacro ${action} ".3ds"
  !insertmacro ${action} ".blend"
  !insertmacro ${action} ".ifc"
  !insertmacro ${action} ".ply"
  !insertmacro ${action} ".stl"
!macroend
!macro OfferQuor ext
  WriteRegNone HKLM "Software\Classes\${ext}\OpenWithProgids" "Quor.Model"
  WriteRegNone HKLM "${APPLICATION}\SupportedTypes" "${ext}"
!macroend
!macro WithdrawQuor ext
  DeleteRegValue HKLM "Software\Classes\${ext}\OpenWithProgids" "Quor.Model"
  ; Only keys left with nothing in them go: another program's stay.
  DeleteRegKey /ifempty HKLM "Software\Classes\${ext}\OpenWithProgids"
  DeleteRegKey /ifempty HKLM "Software\Classes\${ext}"
!macroend
; SHCNE_ASSOCCHANGED: Explorer reads the types again.
!define ASSOCIATIONS_CHANGED "System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'"

Section "-Model files"
  WriteRegStr HKLM "${MODEL_TYPE}" "" "3D model"
  WriteRegStr HKLM "${MODEL_TYPE}\DefaultIcon" "" '"$INSTDIR\quor.exe",0'
  WriteRegStr HKLM "${MODEL_TYPE}\shell\open\command" "" '"$INSTDIR\quor.exe" "%1"'
  WriteRegStr HKLM "${APPLICATION}" "FriendlyAppName" "Quor"
  WriteRegStr HKLM "${APPLICATION}\shell\open\command" "" '"$INSTDIR\quor.exe" "%1"'
  !insertmacro ModelExtensions OfferQuor
  ${ASSOCIATIONS_CHANGED}
SectionEnd

Section "-un.Model files"
  !insertmacro ModelExtensions WithdrawQuor
  DeleteRegKey HKLM "${APPLICATION}"
  DeleteRegKey HKLM "${MODEL_TYPE}"
  ${ASSOCIATIONS_CHANGED}
SectionEnd
