// The yardstick of the start-up benchmarks: the smallest Qt window program. It prints the
// monotonic clock, in nanoseconds, once its window is on screen and painted, and ends.
// `bench_OlaMundo --fica` instead stays on screen, maximised and yellow like the first row of
// Velmora's grid, for bench/screen/bench_Tela.py to watch from outside as it watches Velmora.
// `bench_OlaMundo --janelas` is the yardstick of opening a worksheet: Return in its small window
// opens a dialog made anew that fills the work area, maximised, with one box focused, as the
// calculator opens its worksheets; Esc closes and frees it.
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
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

class AbreJanelas : public QLabel
{
public:
    AbreJanelas() : QLabel(QStringLiteral("Return abre uma janela"))
    {
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
            QLabel::keyPressEvent(event);
            return;
        }
        QDialog janela(this, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
        janela.setWindowTitle(QStringLiteral("Ola janela"));
        auto *caixa = new QLineEdit(&janela);
        (new QVBoxLayout(&janela))->addWidget(caixa, 0, Qt::AlignTop);
        janela.setGeometry(screen()->availableGeometry());
        janela.setWindowState(janela.windowState() | Qt::WindowMaximized);
        caixa->setFocus();
        janela.exec();
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (app.arguments().contains(QStringLiteral("--janelas"))) {
        AbreJanelas lista;
        lista.setWindowTitle(QStringLiteral("Ola lista"));
        lista.resize(300, 60);
        lista.show();
        return QApplication::exec();
    }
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
