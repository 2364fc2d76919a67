// The reference: a bare Qt Widgets window with one label, ending at its first frame.
#include "first_paint.h"

#include <QLabel>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("3 en raya"));
    FirstPaint watch(&label);
    label.show();
    return app.exec();
}
