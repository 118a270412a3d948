// ksrapo: the slip writer's window.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("ラポタ[Kobaluアプリ]"));
    w.show();
    return app.exec();
}
