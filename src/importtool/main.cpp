// ksrapotool: imports products from a CSV file into the product register.
#include "platform/Translations.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ksrapo::installJapaneseQtTranslation();
    QLabel w(QStringLiteral("ラポタ 商品インポート"));
    w.setWindowTitle(QStringLiteral("ラポタ 商品インポート"));
    w.resize(420, 160);
    w.show();
    return app.exec();
}
