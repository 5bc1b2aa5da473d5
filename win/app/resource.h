// Every resource id of the Windows program, in families and ranges. Read by the resource
// compiler as well as by the C++ sources, so it holds nothing but #define lines; the rules
// the ids keep are checked in resource_rules.h.
#pragma once

#define IDC_STATIC (-1)

// Dialog templates (IDD_)
#define IDD_MAIN 102
#define IDD_OPTIONS 132
#define IDD_ABOUT 136
#define IDD_MODERN 138
#define IDD_REPLACE 139

// Menus and accelerator tables (IDR_)
#define IDR_MAIN_MENU 129
#define IDR_ACCELERATORS 131

// Icons (IDI_) and bitmaps (IDB_)
#define IDI_APP 128
#define IDI_LIST_ITEM 130
#define IDB_ABOUT_BANNER 135
#define IDB_SIDE_PICTURE 137

// Controls (IDC_), 1000 and up
#define IDC_BITMAP_LIST 1000
#define IDC_SIZE_16 1001
#define IDC_SIZE_32 1002
#define IDC_SIZE_48 1003
#define IDC_STRETCH 1004
#define IDC_TRANSPARENT 1005
#define IDC_RED 1006
#define IDC_RED_SPIN 1007
#define IDC_GREEN 1008
#define IDC_GREEN_SPIN 1009
#define IDC_AUTO_MASK 1010
#define IDC_DEPTH 1011
#define IDC_BLUE 1012
#define IDC_BLUE_SPIN 1013
#define IDC_BITMAP_INFO 1014
#define IDC_CONVERT 1016
#define IDC_STATUS 1017
#define IDC_SKIP 1018
#define IDC_PREVIEW 1024
#define IDC_ABOUT_CLOSE 1026
#define IDC_INSTRUCTIONS 1028
#define IDC_PICK_COLOR 1030
// The modern icon dialog (it shares the colour boxes, their spins, IDC_PICK_COLOR,
// IDC_CONVERT and IDC_SKIP with the options dialog).
#define IDC_MODERN_PRESET 1031
#define IDC_MODERN_DEPTH 1032
#define IDC_MODERN_FIT 1033
#define IDC_MODERN_FILTER 1034
#define IDC_MODERN_PNG 1035
#define IDC_MODERN_TRANSPARENCY 1036
#define IDC_MODERN_GROUND 1037
#define IDC_MODERN_PREVIEW 1038
#define IDC_MODERN_FACTS 1039
// The size check boxes, consecutive in the order of kModernSizes.
#define IDC_MODERN_SIZE_16 1040
#define IDC_MODERN_SIZE_20 1041
#define IDC_MODERN_SIZE_24 1042
#define IDC_MODERN_SIZE_32 1043
#define IDC_MODERN_SIZE_40 1044
#define IDC_MODERN_SIZE_48 1045
#define IDC_MODERN_SIZE_64 1046
#define IDC_MODERN_SIZE_72 1047
#define IDC_MODERN_SIZE_96 1048
#define IDC_MODERN_SIZE_128 1049
#define IDC_MODERN_SIZE_256 1050
#define IDC_CONVERT_ALL 1051
// The question before an existing icon is replaced.
#define IDC_REPLACE_TEXT 1052
#define IDC_YES_TO_ALL 1053
// The modern icon dialog's preview zoom and its Save as button.
#define IDC_MODERN_ZOOM 1054
#define IDC_MODERN_SAVE_AS 1055
// The modern icon dialog's tolerance of the automatic ground and its margin, with their spins.
#define IDC_MODERN_TOLERANCE 1056
#define IDC_MODERN_TOLERANCE_SPIN 1057
#define IDC_MODERN_MARGIN 1058
#define IDC_MODERN_MARGIN_SPIN 1059

// Menu and accelerator commands (ID_), 32771 and up
#define ID_HELP_ABOUT 32771
#define ID_FILE_QUIT 32772
#define ID_FILE_ADD_IMAGES 32774
#define ID_BITMAP_REMOVE 32776
#define ID_BITMAP_CONVERT 32777
#define ID_BITMAP_PROPERTIES 32778
#define ID_BITMAP_MULTI_RESOURCE 32779
#define ID_BITMAP_SELECT_ALL 32780
#define ID_BITMAP_INVERT_SELECTION 32781
#define ID_BITMAP_CONVERT_MODERN 32782
// Taking the selected icons apart (the list's context menu).
#define ID_BITMAP_EXTRACT_IMAGES 32783

// The standard help command (F1), in the range kept for standard commands: the
// framework's kHelpCommand (0xE146).
#define ID_HELP 57670

// Entries this program adds to the window's system menu (IDM_): below 0xF000, low four
// bits clear, as system commands must be.
#define IDM_SYS_ABOUT 16
#define IDM_SYS_TOPMOST 32
