// The yardstick of the start-up benchmarks: the smallest Qt window program. It prints the
// monotonic clock, in nanoseconds, once its window is on screen and painted, and ends.
// `bench_OlaMundo --fica` instead stays on screen, maximised and yellow like the first row of
// Velmora's grid, for bench/screen/bench_Tela.py to watch from outside as it watches Velmora.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <cstdio>

namespace {

class AoExpor : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *janela = qobject_cast<QWindow *>(watched);
        if (janela && event->type() == QEvent::Expose && janela->isExposed() && !m_visto) {
            m_visto = true;
            QTimer::singleShot(0, [] {
                std::printf("mapped %lld\n",
                            static_cast<long long>(
                                std::chrono::steady_clock::now().time_since_epoch().count()));
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_visto = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLabel ola(QStringLiteral("Olá, mundo"));
    if (app.arguments().contains(QStringLiteral("--fica"))) {
        ola.setStyleSheet(QStringLiteral("background: #ffff00"));
        ola.setWindowTitle(QStringLiteral("Ola mundo"));
        ola.showMaximized();
        return QApplication::exec();
    }
    AoExpor filtro;
    app.installEventFilter(&filtro);
    ola.show();
    return QApplication::exec();
}
