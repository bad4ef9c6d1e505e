// Links the shell's QML module (views and their types) into the program.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Davezor_UiPlugin)
