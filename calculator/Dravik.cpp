/*
 * Builds the window captions and fixed frames, and starts the calculator. Startup creates the
 * application object, then the data modules, then registers the function that opens worksheet
 * forms, and only then shows the list that needs it. The modules are locals of ExecutaDravik, so
 * they outlive the list window and the event loop.
 */
#include "calculator/Dravik.h"

#include "calculator/DataForm.h"
#include "calculator/uAddOnlyOne.h"
#include "calculator/uDMCalculo.h"
#include "calculator/uMoedaFixa.h"
#include "calculator/uPergunta.h"
#include "common/About.h"
#include "common/ConfigSettings.h"
#include "common/DataModuleEmail.h"
#include "common/UnitSplashForm.h"
#include "common/VelmTools.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/TaskBar.h"

#include <QApplication>
#include <QEvent>
#include <memory>

namespace {

// Holds a window at the size it first shows with, before the window manager maps it.
class TamanhoFixo : public QObject
{
public:
    // As a child of the window, the filter is deleted with it, so callers keep no pointer.
    explicit TamanhoFixo(QWidget *janela) : QObject(janela) { janela->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched == parent()) {
            auto *janela = static_cast<QWidget *>(watched);
            janela->setFixedSize(janela->size());
        }
        // False lets the window handle the event itself as well.
        return false;
    }
};

} // namespace

QString TituloComFornecedor(const QString &assunto)
{
    const QString blancos(5, QLatin1Char(' '));
    // An empty subject leaves one run of five blanks between title and supplier, not two.
    return kTituloJanela + blancos + (assunto.isEmpty() ? QString() : assunto + blancos) +
           QString::fromUtf8(kNomeEditora);
}

void BordaFixa(QWidget *janela)
{
    // Only the window type survives from the old flags. Qt::CustomizeWindowHint switches off the
    // default decorations, so the minimize and maximize buttons go. Call this before showing the
    // window, as setWindowFlags hides a visible one.
    janela->setWindowFlags((janela->windowFlags() & Qt::WindowType_Mask) | Qt::CustomizeWindowHint |
                           Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint);
    new TamanhoFixo(janela);
}

int ExecutaDravik(int &argc, char **argv)
{
    Application app(argc, argv);
    // Started and waited for by the tariff browser, the calculator has no task-bar button.
    HideFromTaskBar(app);
    SetMissingIniHandler(ConfigSettings::Informa);

    TDMEmail email;
    dravik::Tdm1 tarifa;
    {
        // Never shown: the tariff module writes its progress into it while it connects.
        auto splash = std::make_unique<TSplashForm>();
        // A tariff module that fails is reported and startup goes on; a failure of the
        // calculator's own module below ends the program with 1.
        try {
            tarifa.DataModuleCreate();
        } catch (const TecError &e) {
            Dialogs::critical(nullptr, kTituloAplicacao, e.message());
        }
    }

    // Takes at most two arguments after the program name; with none the list is empty.
    TdmCalculo calculo(QApplication::arguments().mid(1, 2));
    try {
        calculo.DataModuleCreate();
    } catch (const TecError &e) {
        Dialogs::critical(nullptr, kTituloAplicacao, e.message());
        return 1;
    }

    // The worksheet forms the list opens.
    RegistraFormaPlanilha([](QWidget *parent, const PedidoForma &pedido) {
        if (pedido.tipo == TipoPlanilha::AdicaoUnica)
            MostraAdicaoUnica(parent, pedido);
        else
            MostraAdicoesMultiplas(parent, pedido);
    });
    TfrmPergunta lista(calculo);
    lista.show();
    return QApplication::exec();
}
