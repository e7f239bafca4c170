// Installation tasks: resource ids of the install-folder dialog.
#pragma once

#define IDD_INSTALL_FOLDER 102
#define IDC_INSTALL_FOLDER_LABEL 101
#define IDC_INSTALL_TREE_LABEL 102
#define IDC_INSTALL_FOLDER_EDIT 103
#define IDC_INSTALL_FOLDER_TREE 104
