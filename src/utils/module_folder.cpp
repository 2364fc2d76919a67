#include "utils/module_folder.h"

#include <QCoreApplication>
#include <QDir>

QString moduleFolder()
{
    const QString program = QDir(QCoreApplication::applicationDirPath()).canonicalPath();
    const QString build = QDir(QStringLiteral(BAR_BUILD_DIR)).canonicalPath();
    if (!build.isEmpty() && (program == build || program.startsWith(build + QLatin1Char('/'))))
        return QStringLiteral(BAR_MODULE_BUILD_DIR);
    return QDir::cleanPath(program + QLatin1Char('/') + QStringLiteral(BAR_MODULE_FROM_BIN));
}
