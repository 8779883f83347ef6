/*
 * Shows the saved worksheets in a grid, finds one by the start of a code, client, user or file
 * name, and opens, creates or deletes it. The chosen radio button drives the order of the query,
 * the searched column and the prompt, all taken from one table. The grid and the dataset keep the
 * same current row, and opening and deleting act on the dataset's row. An opened or new worksheet
 * goes to a form through MostraForma, and the list is read again after it. At construction a save
 * left unfinished by this station is settled first; if the user wants its working copy, the
 * request waits in m_recuperacao until the window is shown.
 */
#include "calculator/uPergunta.h"

#include "calculator/Ampulheta.h"
#include "calculator/Dravik.h"
#include "calculator/GravacaoPlanilha.h"
#include "calculator/Numeracao.h"
#include "calculator/RegrasMoeda.h"
#include "calculator/reports/ExcelTools.h"
#include "calculator/uConfiguracoes.h"
#include "calculator/uDMCalculo.h"
#include "common/VelmTools.h"
#include "common/WindowPlacement.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dataset/SqlDataset.h"
#include "ui_uPergunta.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>

// Set by the first window built while it is null and cleared only by that same window, so a second
// instance neither takes it over nor resets it.
TfrmPergunta *frmPergunta = nullptr;

namespace {

// An entry's position in kModos is the id of its radio button, so the two must keep the same
// order.
struct Modo
{
    // Joined to the SQL text as it stands, since a column name can't be a bound parameter; it must
    // stay a constant from this table and never come from typed text.
    const char *ordem;
    const char *coluna;
    const char *prompt;
};

// Search modes of "Procurar Por": order, searched column and prompt.
const Modo kModos[] = {
    {"codigo", "codigo", "Digite o CÓDIGO da planilha já salva a ser localizada"},
    {"NomePl", "nomepl", "Digite o NOME DO CLIENTE a ser localizado"},
    {"USUARIO", "usuario", "Digite o NOME DO USUÁRIO a ser localizado"},
    {"ARQUIVO", "arquivo", "Digite o NOME DO ARQUIVO a ser localizado"},
};

} // namespace

// Builds the list, its columns and the signals before FormCreate, which may open message boxes
// over this window. The list itself is not read here but on the first show.
TfrmPergunta::TfrmPergunta(TdmCalculo &dm, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::TfrmPergunta>()), m_dm(dm),
      m_qPlanilha(std::make_unique<SqlDataset>(dm.dbt_Calc()))
{
    ui->setupUi(this);
    setWindowTitle(TituloComFornecedor(kEstimativa));
    BordaFixa(this);
    CentreOnScreen(this);
    if (!frmPergunta)
        frmPergunta = this;

    // The quote date shown in the last column is text computed from `moeda`, so the list's query
    // has to select `moeda` although no grid column is bound to it directly.
    m_qPlanilha->addCalculatedField(QStringLiteral("_cotacao"), [](const Record &r) -> QVariant {
        return RegrasMoeda::textoCotacao(r.field(QStringLiteral("moeda")).asDate());
    });
    m_model = std::make_unique<DatasetModel>(m_qPlanilha.get());
    m_model->setColumns(
        {QStringLiteral("codigo"), QStringLiteral("nomepl"), QStringLiteral("usuario"),
         QStringLiteral("arquivo"), QStringLiteral("_cotacao")},
        {QStringLiteral("Código"), QStringLiteral("Cliente"), QStringLiteral("Usuário"),
         QStringLiteral("Arquivo"), QStringLiteral("Dt. Cotação")});
    ui->DBGrid1->setModel(m_model.get());
    ui->DBGrid1->verticalHeader()->hide();
    // The importer's name takes the room the code, names and date leave.
    QHeaderView *cabecalho = ui->DBGrid1->horizontalHeader();
    // One width for each column given to setColumns, in the same order. Zero marks the column that
    // stretches: with 88, 0, 100, 100, 88 it is index 1, the client's name.
    const int larguras[] = {88, 0, 100, 100, 88};
    for (int c = 0; c < 5; ++c) {
        if (larguras[c] > 0)
            ui->DBGrid1->setColumnWidth(c, larguras[c]);
        cabecalho->setSectionResizeMode(c, larguras[c] > 0 ? QHeaderView::Interactive
                                                           : QHeaderView::Stretch);
    }
    // Moves the grid's selection when the model reports a new current row, such as one reached by
    // a search. The next connection does the reverse. They don't chase each other, because the
    // selection model signals only when its current row really changes.
    connect(m_model.get(), &DatasetModel::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            ui->DBGrid1->selectRow(row);
    });
    // Without this a click would only highlight a row, and codigoAtual would still return the code
    // of the dataset's former one.
    connect(ui->DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    m_model->setCurrentRow(current.row());
            });

    // The ids 0 to 3 given here are used directly as indexes into kModos.
    m_ordem = new QButtonGroup(this);
    const QList<QRadioButton *> radios{ui->rgOrdem0, ui->rgOrdem1, ui->rgOrdem2, ui->rgOrdem3};
    for (int i = 0; i < radios.size(); ++i)
        m_ordem->addButton(radios[i], i);
    connect(m_ordem, &QButtonGroup::idClicked, this, &TfrmPergunta::rgOrdemClick);

    m_PopExclui = new QMenu(this);
    m_PopExclui->setObjectName(QStringLiteral("PopExclui"));
    m_PopExclui->addAction(QStringLiteral("Visualizar Planilha"), this,
                           &TfrmPergunta::DBGrid1DblClick);
    m_PopExclui->addSeparator();
    QAction *excluir = m_PopExclui->addAction(QStringLiteral("Excluir Planilha"), this,
                                              &TfrmPergunta::ExcluirPlanilha1Click);
    excluir->setObjectName(QStringLiteral("ExcluirPlanilha1"));
    // The position arrives in viewport coordinates, so it is mapped from the viewport and not from
    // the grid, whose header would shift the menu. An empty list gets no menu.
    connect(ui->DBGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        if (!m_qPlanilha->isEmpty())
            m_PopExclui->popup(ui->DBGrid1->viewport()->mapToGlobal(at));
    });

    connect(ui->RxSpeedButton1, &QToolButton::clicked, this, &TfrmPergunta::RxSpeedButton1Click);
    connect(ui->RxSpeedButton2, &QToolButton::clicked, this, &TfrmPergunta::RxSpeedButton2Click);
    connect(ui->RxSpeedButton3, &QToolButton::clicked, this, &TfrmPergunta::RxSpeedButton3Click);
    connect(ui->RxSpeedButton12, &QToolButton::clicked, this, &TfrmPergunta::RxSpeedButton12Click);
    connect(ui->RxSpeedButton8, &QToolButton::clicked, this, &TfrmPergunta::ExcluirPlanilha1Click);
    connect(ui->btnAlterarItem, &QToolButton::clicked, this, &TfrmPergunta::DBGrid1DblClick);
    connect(ui->DBGrid1, &QAbstractItemView::doubleClicked, this, &TfrmPergunta::DBGrid1DblClick);
    connect(ui->edtBusca, &QLineEdit::textChanged, this, &TfrmPergunta::edtBuscaChange);
    // The filter sees Enter before the box or the grid handles it, which lets each give the key
    // its own meaning.
    ui->edtBusca->installEventFilter(this);
    ui->DBGrid1->installEventFilter(this);

    FormCreate();
}

TfrmPergunta::~TfrmPergunta()
{
    if (frmPergunta == this)
        frmPergunta = nullptr;
}

void TfrmPergunta::FormCreate()
{
    // The spreadsheet templates are written for whoever looks for them beside the program
    // (the export builds its workbook from the program's own copy). A failure to write them
    // is shown and keeps nothing else from happening.
    try {
        ExcelTools::GravaModelos(GetTecFolder());
    } catch (const TecError &e) {
        Dialogs::critical(this, kTituloAplicacao, e.message());
    }
    // Left-over working rows of this station go: they would keep other stations from opening
    // the worksheet. Only a copy whose save never finished waits for the user.
    try {
        // The working rows are deleted only when there is nothing to reopen, as the request refers
        // to them. If the recovery throws, the deletion is skipped too and the rows stay.
        m_recuperacao = RecuperaGravacao();
        if (!m_recuperacao)
            m_dm.ApagaTrabalhoEstacao();
    } catch (const TecError &e) {
        Dialogs::critical(this, kTituloAplicacao, e.message());
    }
}

// Settles a pending save and asks whether to reopen its working copy. Each empty result, whether
// nothing was pending, the row is gone, the user refused or the type is unknown, leads FormCreate
// to delete the station's working rows.
std::optional<PedidoForma> TfrmPergunta::RecuperaGravacao()
{
    Connection &c = m_dm.dbt_Calc();
    const auto pendente = GravacaoPlanilha::pendente(c, m_dm.Cliente(), m_dm.IP());
    if (!pendente)
        return std::nullopt;
    // The result tells whether the saved worksheet already has the changes, and only selects the
    // sentence shown below. The pending record is dropped before the question, so this happens
    // whatever the answer; if conclui throws, it is not dropped.
    const bool nova = GravacaoPlanilha::conclui(c, m_dm.Cliente(), m_dm.IP(), *pendente);
    GravacaoPlanilha::esquece(c, m_dm.Cliente(), m_dm.IP());

    SqlDataset &cabecalho = m_dm.tbPlanilhaAtu();
    // Besides testing that the row exists, locate makes it current: TIPO and the values taken by
    // PreencheForma are read from it.
    if (!cabecalho.isActive() || !cabecalho.locate(QStringLiteral("ID"), pendente->idTrabalho))
        return std::nullopt;
    const QString texto =
        QStringLiteral("A gravação da planilha %1 não terminou.\r%2\rDeseja abrir a cópia de "
                       "trabalho para conferi-la e gravá-la de novo?\r(Não: a cópia de trabalho "
                       "será descartada.)")
            .arg(pendente->codigo,
                 nova ? QStringLiteral("A planilha gravada já traz as alterações daquela "
                                       "gravação.")
                      : QStringLiteral("A planilha gravada continua como estava antes dela."));
    if (Dialogs::question(this, kTituloAplicacao, texto) != QMessageBox::Yes)
        return std::nullopt;

    // Checked as a number before the cast, so that a value outside the two known types never
    // becomes a TipoPlanilha.
    const int tipo = int(cabecalho.field(QStringLiteral("TIPO")).asInteger());
    if (tipo != int(TipoPlanilha::AdicaoUnica) && tipo != int(TipoPlanilha::AdicoesMultiplas))
        return std::nullopt;
    const auto t = TipoPlanilha(tipo);
    // The copy counts as opened when a saved worksheet of its number exists.
    const bool salva = m_dm.LocalizaPlanilha(CodigoPlanilha(pendente->idTrabalho)).has_value();
    // The item dataset goes along only for a single addition; with several, null is passed and
    // only the header fills the form.
    return PedidoForma{
        t, salva ? 1 : 0,
        PreencheForma(cabecalho, t == TipoPlanilha::AdicaoUnica ? &m_dm.tbItensAtu() : nullptr)};
}

void TfrmPergunta::showEvent(QShowEvent *event)
{
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Skipping them avoids reloading the list and clearing the search box at those
    // times.
    QWidget::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TfrmPergunta::FormShow()
{
    ui->StaticText1->setText(QStringLiteral("Versão ") + GetAppVersion());
    try {
        CarregaLista();
    } catch (const TecError &e) {
        Dialogs::critical(this, kTituloAplicacao, e.message());
    }
    focaBusca();
    // Queued so that the show event ends and this window can appear before the form opens over it;
    // a direct call would run the form from inside showEvent.
    if (m_recuperacao)
        QMetaObject::invokeMethod(this, &TfrmPergunta::AbreRecuperacao, Qt::QueuedConnection);
}

void TfrmPergunta::AbreRecuperacao()
{
    // Emptied before the form opens, so the request is used once even if opening it throws, and a
    // later show of this window doesn't repeat it.
    const std::optional<PedidoForma> pedido = std::exchange(m_recuperacao, std::nullopt);
    if (!pedido)
        return;
    try {
        MostraForma(this, *pedido);
        CarregaLista();
    } catch (const TecError &e) {
        Dialogs::critical(this, kTituloAplicacao, e.message());
    }
    focaBusca();
}

// Reads the list again in the chosen order. With the second button checked and the client filter
// on, the query ends in "WHERE id > 0 AND cliente = :cliente ORDER BY NomePl". Errors are left to
// the callers, which show them.
void TfrmPergunta::CarregaLista()
{
    // checkedId is -1 when no button is checked; max turns that into 0, the order by code.
    const int modo = std::max(0, m_ordem->checkedId());
    // Rows of a save still being written carry a negative number.
    QString sql = QStringLiteral(
        "SELECT codigo, nomepl, usuario, arquivo, id, dataatual, moeda FROM planilha WHERE id > 0");
    if (m_dm.FiltraCliente())
        sql += QStringLiteral(" AND cliente = :cliente");
    sql += QStringLiteral(" ORDER BY ") + QLatin1String(kModos[modo].ordem);
    m_qPlanilha->setSql(sql);
    m_qPlanilha->setParam(QStringLiteral("cliente"), m_dm.Cliente());
    m_qPlanilha->open();
}

// Clearing the box runs edtBuscaChange, which ignores empty text, so the current row stays where
// it was.
void TfrmPergunta::focaBusca()
{
    ui->edtBusca->clear();
    ui->edtBusca->setFocus();
}

void TfrmPergunta::closeEvent(QCloseEvent *event)
{
    // Searching and opening test isActive, so they do nothing on a closed list; showing the window
    // again reopens it.
    m_qPlanilha->close();
    event->accept();
}

void TfrmPergunta::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(event);
}

// Enter in the box searches and opens, while in the grid it opens the current row. Returning true
// stops the key there, so the widget doesn't handle it as well.
bool TfrmPergunta::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && watched == ui->edtBusca) {
            edtBuscaKeyPress();
            return true;
        }
        if (enter && watched == ui->DBGrid1) {
            DBGrid1DblClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Changes the prompt and reloads, then empties the box, since the text in it was meant for the
// former column.
void TfrmPergunta::rgOrdemClick()
{
    const int modo = std::max(0, m_ordem->checkedId());
    ui->lbtexto->setText(QString::fromUtf8(kModos[modo].prompt));
    try {
        CarregaLista();
    } catch (const TecError &e) {
        Dialogs::critical(this, kTituloAplicacao, e.message());
    }
    focaBusca();
}

void TfrmPergunta::edtBuscaChange()
{
    // The box keeps upper case, as the codes and names are typed.
    const QString texto = ui->edtBusca->text();
    // setText raises textChanged again, and that inner call, now in upper case, does the search;
    // hence the return. It also sends the cursor to the end, so the position is put back: typing
    // "b" between A and C gives "AbC" with the cursor at 2, and the box ends as "ABC" still at 2,
    // not 3.
    if (texto != texto.toUpper()) {
        const int at = ui->edtBusca->cursorPosition();
        ui->edtBusca->setText(texto.toUpper());
        ui->edtBusca->setCursorPosition(at);
        return;
    }
    if (!m_qPlanilha->isActive() || texto.isEmpty())
        return;
    const int modo = std::max(0, m_ordem->checkedId());
    // Goes to a row whose column starts with the text. The result is ignored here, so typing
    // something without a match shows no message; Enter does.
    m_qPlanilha->locate(QLatin1String(kModos[modo].coluna), texto, Dataset::PartialKey);
}

// Searches again instead of opening the current row, because the last text typed may have matched
// nothing and the current row would then be an unrelated worksheet.
void TfrmPergunta::edtBuscaKeyPress()
{
    const QString texto = ui->edtBusca->text();
    if (texto.isEmpty())
        return;
    const int modo = std::max(0, m_ordem->checkedId());
    if (m_qPlanilha->isActive() &&
        m_qPlanilha->locate(QLatin1String(kModos[modo].coluna), texto, Dataset::PartialKey)) {
        abreplanilha(codigoAtual());
        return;
    }
    Dialogs::information(this, kTituloAplicacao, QStringLiteral("Planilha não encontrada!"));
    focaBusca();
}

// An empty string stands for "no current row"; DBGrid1DblClick relies on it to do nothing on an
// empty or closed list.
QString TfrmPergunta::codigoAtual() const
{
    if (!m_qPlanilha->isActive() || m_qPlanilha->isEmpty())
        return {};
    return m_qPlanilha->field(QStringLiteral("codigo")).asString();
}

void TfrmPergunta::DBGrid1DblClick()
{
    const QString codigo = codigoAtual();
    if (!codigo.isEmpty())
        abreplanilha(codigo);
}

// Clears the station's working rows, has AbrePlanilha load the worksheet, then fills the form from
// the working header. The two refusals return early, without reloading the list.
void TfrmPergunta::abreplanilha(const QString &codigo)
{
    try {
        m_dm.ApagaTrabalhoEstacao();
        TdmCalculo::PlanilhaSalva salva;
        TdmCalculo::Abertura abertura;
        {
            // It may wait for another station's save of the worksheet to end.
            Ampulheta ampulheta;
            abertura = m_dm.AbrePlanilha(codigo, salva);
        }
        if (abertura == TdmCalculo::Abertura::EmUso) {
            Dialogs::information(
                this, kTituloAplicacao,
                QStringLiteral(
                    "Desculpe, esta planilha já está sendo utilizada por outro usuário."));
            ui->edtBusca->clear();
            return;
        }
        if (abertura == TdmCalculo::Abertura::NaoEncontrada) {
            Dialogs::information(this, kTituloAplicacao,
                                 QStringLiteral("Planilha não encontrada."));
            ui->edtBusca->setFocus();
            return;
        }
        // Only these two values are cast to TipoPlanilha. With another type no form opens, and the
        // list is just read again.
        if (salva.tipo == 1 || salva.tipo == 2) {
            const auto tipo = TipoPlanilha(salva.tipo);
            MostraForma(this, PedidoForma{tipo, 1,
                                          PreencheForma(m_dm.tbPlanilhaAtu(),
                                                        tipo == TipoPlanilha::AdicaoUnica
                                                            ? &m_dm.tbItensAtu()
                                                            : nullptr)});
        }
        // Read after the form returns, so that a name, file or quote date saved in it shows in the
        // list.
        CarregaLista();
    } catch (const TecError &e) {
        Dialogs::critical(this, kTituloAplicacao, e.message());
    }
    focaBusca();
}

// Unlike abreplanilha it passes 0 and no values to fill in, which marks the form as a new
// worksheet. If creating it throws, no form opens.
void TfrmPergunta::NovaPlanilha(TipoPlanilha tipo)
{
    try {
        {
            Ampulheta ampulheta;
            m_dm.NovaPlanilha(tipo);
        }
        MostraForma(this, PedidoForma{tipo, 0, std::nullopt});
        CarregaLista();
    } catch (const TecError &e) {
        Dialogs::critical(this, kTituloAplicacao, e.message());
    }
}

void TfrmPergunta::RxSpeedButton1Click()
{
    NovaPlanilha(TipoPlanilha::AdicoesMultiplas);
}

void TfrmPergunta::RxSpeedButton2Click()
{
    NovaPlanilha(TipoPlanilha::AdicaoUnica);
}

void TfrmPergunta::RxSpeedButton3Click()
{
    TFRMConfiguracoes dialogo(m_dm, this);
    dialogo.exec();
}

void TfrmPergunta::RxSpeedButton12Click()
{
    close();
}

// Refusals come before the confirmation, so the user isn't asked about a deletion that can't go
// ahead.
void TfrmPergunta::ExcluirPlanilha1Click()
{
    try {
        if (!m_qPlanilha->isActive() || m_qPlanilha->isEmpty()) {
            Dialogs::information(this, kTituloAplicacao,
                                 QStringLiteral("Não há planilhas a excluir!"));
            return;
        }
        // Kept in a local, so the check and the deletion both use the code that was current when
        // the user chose to delete.
        const QString codigo = codigoAtual();
        if (m_dm.EmUsoPorOutraEstacao(codigo)) {
            Dialogs::information(this, kTituloAplicacao,
                                 QStringLiteral("Desculpe, Existe outro usuário utilizando esta "
                                                "planilha.\nÉ impossível removê-la agora."));
            return;
        }
        if (Dialogs::question(this, kTituloAplicacao,
                              QStringLiteral("Deseja realmente excluir esta planilha?")) !=
            QMessageBox::Yes)
            return;
        // The result is false when the worksheet belongs to another station. The list is reloaded
        // before either message, so it already shows the outcome behind the box.
        const bool excluida = m_dm.ExcluiPlanilha(codigo);
        CarregaLista();
        if (excluida)
            Dialogs::information(this, kTituloAplicacao,
                                 QStringLiteral("Planilha excluída com sucesso!"));
        else
            Dialogs::warning(this, kTituloAplicacao,
                             QStringLiteral("A planilha não foi excluída: ela foi salva por outra "
                                            "estação e só pode ser excluída nela."));
    } catch (const TecError &e) {
        Dialogs::critical(this, kTituloAplicacao, e.message());
    }
}
