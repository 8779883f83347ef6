/*
 * Lets the user find a position in a tariff table chosen by the caller, by code or by words of the
 * description, and hands it back through accept. m_qNCM holds the whole table behind the grid,
 * while m_Qry1 holds the result of a description search; moving in m_Qry1 fires buscaMoveu, which
 * takes the grid to the same position. The two search boxes exclude each other: entering one
 * clears the other. SetTabela must come before SetPosicao or a search, since both need a table to
 * work on.
 */
#include "browser/uInternacional.h"
#include "ui_uInternacional.h"

#include "browser/DataForm.h"
#include "browser/PosicaoTEC.h"
#include "browser/TecInternacional.h"
#include "browser/UAbreRelInternacional.h"
#include "browser/UnitDMMoedas.h"
#include "common/Ajuda.h"
#include "common/CaixaCodigo.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dataset/SqlDataset.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScopeGuard>

TfrmInternacional::TfrmInternacional(Tdm1 &dm, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::frmInternacional>()), m_dm(dm),
      m_qNCM(std::make_unique<SqlDataset>(dm.dbt_tec())),
      m_Qry1(std::make_unique<SqlDataset>(dm.dbt_tec()))
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowState(Qt::WindowMaximized);

    m_modelo = new DatasetModel(m_qNCM.get(), this);
    m_modelo->setColumns({QStringLiteral("posicao"), QStringLiteral("descricao")},
                         {QString::fromUtf8("Posição"), QString::fromUtf8("Descrição")});
    TDBGridPlus *grade = ui->DBGridPlus1;
    grade->setModel(m_modelo);
    grade->verticalHeader()->hide();
    grade->setDefaultRowHeight(20);
    // Column 1 is descricao, by its place in setColumns above. It takes the memo display and the
    // remaining width, so reordering the columns means changing these calls too.
    grade->setMemoColumns({1});
    grade->setColumnWidth(0, 100);
    grade->setFillColumn(1);
    Moedas::LigaGrade(*grade, *m_modelo);
    connect(grade, &QAbstractItemView::doubleClicked, this,
            &TfrmInternacional::DBGridPlus1DblClick);

    PreparaCaixaCodigo(*ui->editPosicao, *this);
    // eventFilter needs the focus events of this box to clear the position box when the user
    // enters it.
    ui->Edit1->installEventFilter(this);
    CaixaMaiuscula(*ui->Edit1);
    connect(ui->Edit1, &QLineEdit::returnPressed, this, &TfrmInternacional::BuscaClick);
    connect(ui->btnBusca, &QAbstractButton::clicked, this, &TfrmInternacional::BuscaClick);
    connect(ui->btnLimpar, &QAbstractButton::clicked, this, &TfrmInternacional::LimparClick);
    connect(ui->btnImprimir, &QAbstractButton::clicked, this, &TfrmInternacional::btnImprimirClick);
    connect(ui->btnEmail, &QAbstractButton::clicked, this, &TfrmInternacional::btnEmailClick);
    connect(ui->btnAjuda, &QAbstractButton::clicked, this, &TfrmInternacional::btnAjudaClick);
    connect(ui->btnFechar, &QAbstractButton::clicked, this, &QDialog::reject);

    // The navigator walks the search result; the grid follows it.
    connect(ui->btnPrimeiro, &QAbstractButton::clicked, this, [this] { m_Qry1->first(); });
    connect(ui->btnAnterior, &QAbstractButton::clicked, this, [this] { m_Qry1->prior(); });
    connect(ui->btnProximo, &QAbstractButton::clicked, this, [this] { m_Qry1->next(); });
    connect(ui->btnUltimo, &QAbstractButton::clicked, this, [this] { m_Qry1->last(); });
    // The navigator buttons only move m_Qry1; this one connection brings the grid and the counter
    // along, whichever button was used.
    connect(m_Qry1.get(), &Dataset::afterScroll, this, &TfrmInternacional::buscaMoveu);
    fechaBusca();
}

TfrmInternacional::~TfrmInternacional() = default;

void TfrmInternacional::SetTitulo(const QString &titulo)
{
    ui->titulo->setText(titulo);
    setWindowTitle(titulo);
}

QString TfrmInternacional::Titulo() const
{
    return ui->titulo->text();
}

// The table name is written into the SQL text because a name cannot be bound as a parameter, so it
// is checked first. BuscaClick relies on that check when it reuses m_tabela. An unknown name
// throws before anything changes, and the table already open stays in use.
void TfrmInternacional::SetTabela(const QString &tabela)
{
    if (!TecInternacional::TabelaValida(tabela))
        throw TecError(QStringLiteral("Tabela desconhecida: ") + tabela);
    m_tabela = tabela;
    m_qNCM->close();
    m_qNCM->setSql(
        QStringLiteral("SELECT posicao, descricao FROM %1 ORDER BY posicao").arg(tabela));
    m_qNCM->open();
}

// The position is stored even when the grid cannot move. Before SetTabela has opened the table it
// is only stored, and SetTabela does not look it up later.
void TfrmInternacional::SetPosicao(const QString &posicao)
{
    m_posicao = posicao;
    if (m_qNCM->isActive() && !posicao.isEmpty())
        m_qNCM->locate(QStringLiteral("posicao"), posicao, Dataset::PartialKey);
}

QString TfrmInternacional::PosicaoAtual() const
{
    return m_qNCM->isActive() && !m_qNCM->isEmpty()
               ? m_qNCM->field(QStringLiteral("posicao")).asString()
               : QString();
}

QString TfrmInternacional::DescricaoAtual() const
{
    return m_qNCM->isActive() && !m_qNCM->isEmpty()
               ? m_qNCM->field(QStringLiteral("descricao")).asString()
               : QString();
}

int TfrmInternacional::Ocorrencias() const
{
    return m_Qry1->isActive() ? m_Qry1->recordCount() : 0;
}

// Puts the window in its state without a search: result closed, counter blank, navigator off. The
// constructor, each new search, an empty result, LimparClick and entering the position box all use
// it.
void TfrmInternacional::fechaBusca()
{
    m_Qry1->close();
    ui->lbOcorrencia->clear();
    for (QAbstractButton *b : {ui->btnPrimeiro, ui->btnAnterior, ui->btnProximo, ui->btnUltimo})
        b->setEnabled(false);
}

void TfrmInternacional::buscaMoveu()
{
    // A scroll signal can arrive while the result is closed or empty, when there is no record to
    // read.
    if (!m_Qry1->isActive() || m_Qry1->isEmpty())
        return;
    // The whole code is matched here, without PartialKey, because both queries read posicao from
    // the same table. The counter then shows, for record 3 of 12, "Ocorrência 3 de 12".
    m_qNCM->locate(QStringLiteral("posicao"), m_Qry1->field(QStringLiteral("posicao")).asString());
    ui->lbOcorrencia->setText(
        QString::fromUtf8("Ocorrência %1 de %2").arg(m_Qry1->recNo()).arg(m_Qry1->recordCount()));
}

void TfrmInternacional::BuscaClick()
{
    const QString texto = ui->Edit1->text().trimmed();
    if (texto.isEmpty() || m_tabela.isEmpty())
        return;
    bool achou = false;
    const bool ok = Moedas::Protegido(this, [&] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        const BuscaEmCurso buscando(*ui->lbOcorrencia);
        // Lets the window repaint before the query blocks it. User input is left out, so a second
        // click on the search button cannot start another search inside this one.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        fechaBusca();
        const TecInternacional::Busca busca =
            TecInternacional::PadroesDescricao(texto, ui->inteira->isChecked());
        // The condition holds only placeholders; each gets its name for the dataset.
        QString condicao;
        int n = 0;
        // Each ? becomes a numbered name in order: the first :p0, the second :p1. The parameters
        // below are set by the same numbers, so padroes must follow the order of the placeholders,
        // and the condition may hold no ? with another meaning.
        for (const QChar c : busca.condicao)
            condicao += c == QLatin1Char('?') ? QStringLiteral(":p%1").arg(n++) : QString(c);
        m_Qry1->setSql(QStringLiteral("SELECT posicao, descricao FROM %1 WHERE %2 ORDER BY posicao")
                           .arg(m_tabela, condicao));
        for (int i = 0; i < busca.padroes.size(); ++i)
            m_Qry1->setParam(QStringLiteral("p%1").arg(i), busca.padroes.at(i));
        m_Qry1->open();
        achou = !m_Qry1->isEmpty();
        if (achou) {
            for (QAbstractButton *b :
                 {ui->btnPrimeiro, ui->btnAnterior, ui->btnProximo, ui->btnUltimo})
                b->setEnabled(true);
            // Called directly so that the grid and the counter show the first result without
            // waiting for a navigator click.
            buscaMoveu();
        }
    });
    // The not-found message is only for a search that ran to its end and came back empty. By then
    // the guard inside the lambda has restored the cursor.
    if (!ok || achou)
        return;
    fechaBusca();
    ui->Edit1->clear();
    ui->inteira->setChecked(false);
    Dialogs::warning(this, windowTitle(), QString::fromUtf8("Descrição não encontrada!"));
}

void TfrmInternacional::LimparClick()
{
    fechaBusca();
    ui->inteira->setChecked(false);
    ui->editPosicao->clear();
    ui->Edit1->clear();
}

// Stores the position before accept, so the caller finds it once exec returns. An empty grid does
// nothing and the window stays open.
void TfrmInternacional::DBGridPlus1DblClick()
{
    if (PosicaoAtual().isEmpty())
        return;
    SetPosicao(PosicaoAtual());
    accept();
}

void TfrmInternacional::posicaoDigitada()
{
    const QString texto = ui->editPosicao->text();
    // One character is too little to search for; from the second on, every change to the code is
    // looked up. A code that no position begins with is reported and the box emptied for a fresh
    // start.
    if (texto.size() == 1 || texto.isEmpty())
        return;
    if (m_qNCM->locate(QStringLiteral("posicao"), texto, Dataset::PartialKey))
        return;
    Dialogs::warning(this, windowTitle(), QString::fromUtf8("Posição Não Encontrada!"));
    ui->editPosicao->clear();
    ui->editPosicao->setFocus();
}

void TfrmInternacional::imprime(bool email)
{
    TAbreRelInternacional dialogo(m_dm.dbt_tec(), *this, email, this);
    dialogo.exec();
}

void TfrmInternacional::btnImprimirClick()
{
    imprime(false);
}

void TfrmInternacional::btnEmailClick()
{
    imprime(true);
}

void TfrmInternacional::btnAjudaClick()
{
    Moedas::Protegido(this, [this] { ShowHelpTopic(m_dm.dbt_tec(), m_codAjuda, this); });
}

bool TfrmInternacional::eventFilter(QObject *watched, QEvent *event)
{
    // There is no return here: the event still goes on to the base class through the test below,
    // so the box gets its focus as usual.
    if (watched == ui->Edit1 && FocoDoUsuario(event))
        ui->editPosicao->clear();
    if (watched != ui->editPosicao)
        return QDialog::eventFilter(watched, event);
    if (FocoDoUsuario(event)) {
        ui->Edit1->clear();
        fechaBusca();
    }
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *tecla = static_cast<QKeyEvent *>(event);
    // Both ways of searching from this filter, the shared code-box handling and the typing below,
    // go through the same Protegido wrapper.
    const auto digitada = [this] { Moedas::Protegido(this, [this] { posicaoDigitada(); }); };
    if (CaixaCodigo::Tecla(*ui->editPosicao, *tecla, digitada))
        return true;
    // The window's own keys must leave here, before the final return true, which would swallow
    // them.
    if (TeclaDaJanela(*tecla))
        return QDialog::eventFilter(watched, event);
    const QString antes = ui->editPosicao->text();
    const QString depois = TecInternacional::EditaPosicao(antes, tecla->key(), tecla->text());
    // A key that EditaPosicao does not accept leaves the text as it was, and then neither the
    // search nor its not-found message is repeated.
    if (depois != antes) {
        ui->editPosicao->setText(depois);
        digitada();
    }
    return true; // no key reaches the box itself
}
