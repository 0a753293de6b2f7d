// The program's only entry: create the main window and run its load event.
#include "app/frm_main.h"

int main() {
    FrmMain form;
    form.load();
    return 0;
}
