/*
 * Collects the chosen rows of the foreign-language tariff and prints or mails them. The radio
 * buttons set the choice, Coleta turns it into rows, and ImprimirClick feeds these one by one to
 * the report. Events are processed between rows, so m_coletando and m_cancela carry the state
 * between ImprimirClick and FecharClick, which can run inside it. The code boxes get their keys
 * through the event filter.
 */
#include "browser/UAbreRelInternacional.h"
#include "ui_UAbreRelInternacional.h"

#include "browser/RelTEC.h"
#include "browser/reports/MolduraTEC.h"
#include "browser/reports/RelInternacional.h"
#include "browser/reports/RepTEC.h"
#include "browser/uInternacional.h"
#include "common/CaixaCodigo.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScopeGuard>

namespace {

// Shown for an empty list as well as for a bad range. It is UTF-8, hence the fromUtf8 at each use.
const char *const kIntervaloInvalido = "Intervalo de Posições não é valido!";

} // namespace

TAbreRelInternacional::TAbreRelInternacional(Connection &db, TfrmInternacional &pai, bool email,
                                             QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::AbreRelInternacional>()), m_db(db), m_pai(pai),
      m_email(email)
{
    ui->setupUi(this);
    setWindowTitle(pai.Titulo());
    // Mail mode shows "E&mail" in place of "Im&primir".
    ui->BitBtn4->setVisible(email);
    ui->BitBtn2->setVisible(!email);
    (email ? ui->BitBtn4 : ui->BitBtn2)->setDefault(true);
    connect(ui->rbAtual, &QAbstractButton::clicked, this, [this] { escolhe(Escolha::Atual); });
    connect(ui->rbIntervalo, &QAbstractButton::clicked, this,
            [this] { escolhe(Escolha::Intervalo); });
    connect(ui->rbLista, &QAbstractButton::clicked, this, [this] { escolhe(Escolha::Lista); });
    // Refers to widgets that setupUi created, so it is built after that call; being declared after
    // `ui`, it is also destroyed before it.
    m_faixa = std::make_unique<FaixaDePosicoes>(*ui->Edit1, *ui->Edit2, *ui->Edit3, *ui->Lista,
                                                *ui->btnAdicionar, *ui->btnExcluir);
    connect(ui->BitBtn2, &QAbstractButton::clicked, this, &TAbreRelInternacional::ImprimirClick);
    connect(ui->BitBtn4, &QAbstractButton::clicked, this, &TAbreRelInternacional::ImprimirClick);
    connect(ui->BitBtn1, &QAbstractButton::clicked, this, &TAbreRelInternacional::FecharClick);
    for (QLineEdit *e : {ui->Edit1, ui->Edit2, ui->Edit3})
        e->installEventFilter(this);
}

TAbreRelInternacional::~TAbreRelInternacional() = default;

// Also called for a press on Edit3 without its radio button having been clicked, which is why the
// button is checked here. setChecked does not emit clicked, so this method is not entered again.
void TAbreRelInternacional::escolhe(Escolha escolha)
{
    const bool intervalo = escolha == Escolha::Intervalo;
    const bool lista = escolha == Escolha::Lista;
    m_faixa->habilita(intervalo, lista);
    if (lista) {
        ui->rbLista->setChecked(true);
        ui->Edit3->setFocus();
    }
}

// `ok` turns true only at the end, so each early return counts as a refusal. An empty result with
// `ok` true is possible when the table has no row for the choice.
QList<TecInternacional::Linha> TAbreRelInternacional::Coleta(bool &ok)
{
    ok = false;
    // Language 1 is Spanish; any other value reads the English table.
    const QString tabela =
        m_pai.Idioma() == 1 ? QStringLiteral("tec_espanhol") : QStringLiteral("tec_ingles");
    QList<TecInternacional::Linha> linhas;
    if (ui->rbAtual->isChecked()) {
        linhas << TecInternacional::Linha{m_pai.PosicaoAtual(), m_pai.DescricaoAtual()};
    } else if (ui->rbLista->isChecked()) {
        const QStringList posicoes = m_faixa->posicoes();
        if (posicoes.isEmpty()) {
            Dialogs::warning(this, windowTitle(), QString::fromUtf8(kIntervaloInvalido));
            return {};
        }
        linhas = TecInternacional::LinhasDaLista(m_db, tabela, posicoes);
    } else {
        const QString de = ui->Edit1->text();
        const QString ate = ui->Edit2->text();
        if (!RepTEC::IntervaloValido(de, ate)) {
            Dialogs::warning(this, windowTitle(), QString::fromUtf8(kIntervaloInvalido));
            return {};
        }
        linhas = TecInternacional::LinhasDoIntervalo(m_db, tabela, de, ate);
    }
    ok = true;
    return linhas;
}

// processEvents below can deliver a second click while the first is still at work; m_coletando
// turns that one away.
void TAbreRelInternacional::ImprimirClick()
{
    if (m_coletando)
        return;
    m_coletando = true;
    m_cancela = false;
    ui->BitBtn1->setText(QStringLiteral("&Cancela"));
    // Runs on each way out, the exception included, so the button never stays on "&Cancela" and
    // the next run starts uncancelled.
    const auto fim = qScopeGuard([this] {
        m_coletando = false;
        m_cancela = false;
        ui->BitBtn1->setText(QStringLiteral("&Fechar"));
    });
    try {
        bool ok = false;
        QList<TecInternacional::Linha> linhas;
        {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            const auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
            linhas = Coleta(ok);
        }
        if (!ok)
            return;
        TqrInternacional qr(m_db, m_pai.Titulo());
        for (const auto &l : linhas) {
            qr.Adiciona(l.posicao, l.descricao);
            // "&Cancela" can be clicked while the rows are taken.
            QCoreApplication::processEvents();
            // Leaves without accept(), so the dialog stays open after a cancel and the partly
            // filled report is discarded.
            if (m_cancela)
                return;
        }
        if (m_email)
            MolduraTEC::EnviaEmail(qr.report(), QString());
        else
            MolduraTEC::Mostra(qr.report(), this);
    } catch (const TecError &erro) {
        Dialogs::critical(this, windowTitle(), erro.message());
        return;
    }
    accept();
}

// One button with two roles: during a collection it only raises the flag, which ImprimirClick
// reads after the current row; otherwise it closes the dialog.
void TAbreRelInternacional::FecharClick()
{
    if (m_coletando)
        m_cancela = true;
    else
        reject();
}

bool TAbreRelInternacional::eventFilter(QObject *watched, QEvent *event)
{
    auto *caixa = qobject_cast<QLineEdit *>(watched);
    if (!caixa)
        return QDialog::eventFilter(watched, event);
    // The filter sees the press before the box does, even while the box is disabled, so a click on
    // it is enough to choose the list. Returning false lets the press go on to the box.
    if (event->type() == QEvent::MouseButtonPress && caixa == ui->Edit3 && !caixa->isEnabled()) {
        escolhe(Escolha::Lista);
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *tecla = static_cast<QKeyEvent *>(event);
    if (CaixaCodigo::Tecla(*caixa, *tecla))
        return true;
    // Keys that belong to the dialog pass through: Escape, Tab, Enter and combinations with Alt or
    // Ctrl. Swallowing them would stop keyboard navigation and shortcuts.
    if (tecla->key() == Qt::Key_Escape || tecla->key() == Qt::Key_Tab ||
        tecla->key() == Qt::Key_Backtab || tecla->key() == Qt::Key_Return ||
        tecla->key() == Qt::Key_Enter ||
        (tecla->modifiers() & (Qt::AltModifier | Qt::ControlModifier)))
        return QDialog::eventFilter(watched, event);
    // organiza returns the box's whole new text, and returning true keeps the line edit from also
    // inserting the character itself.
    caixa->setText(TRelTEC::organiza(caixa->text(), tecla->key(), tecla->text()));
    return true;
}
