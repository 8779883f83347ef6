/*
 * Keeps three combo boxes on the same currency, whichever of them the user picks from. Carrega
 * fills them from one query, row by row, so that an index means the same currency in each. A
 * user's choice goes through SetItemIndex and is then announced by Escolhida, while changes made
 * by code emit no such signal.
 */
#include "browser/unitFrameMoeda.h"
#include "ui_unitFrameMoeda.h"

#include "browser/UnitDMMoedas.h"
#include "platform/dataset/Connection.h"

#include <QSignalBlocker>
#include <QSqlQuery>

TFrameMoedas::TFrameMoedas(QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::FrameMoedas>())
{
    ui->setupUi(this);
    for (QComboBox *lista : {ui->ComboCodigo, ui->ComboMoeda, ui->ComboSwift})
        connect(lista, &QComboBox::activated, this, [this](int index) {
            SetItemIndex(index);
            emit Escolhida(index);
        });
}

TFrameMoedas::~TFrameMoedas() = default;

QComboBox *TFrameMoedas::ComboCodigo() const
{
    return ui->ComboCodigo;
}

QComboBox *TFrameMoedas::ComboMoeda() const
{
    return ui->ComboMoeda;
}

QComboBox *TFrameMoedas::ComboSwift() const
{
    return ui->ComboSwift;
}

void TFrameMoedas::Carrega(Connection &db, const QString &sql, const QVariantList &valores)
{
    // The query runs before the lists are touched, so if it throws they keep their entries.
    QSqlQuery q = db.select(sql, valores);
    QStringList codigos{Moedas::kTodas};
    QStringList nomes{QStringLiteral("Todas as moedas")};
    QStringList simbolos{QStringLiteral("---")};
    while (q.next()) {
        codigos << q.value(0).toString();
        nomes << q.value(1).toString();
        simbolos << q.value(2).toString();
    }
    const std::pair<QComboBox *, const QStringList *> listas[] = {
        {ui->ComboCodigo, &codigos}, {ui->ComboMoeda, &nomes}, {ui->ComboSwift, &simbolos}};
    for (const auto &[lista, itens] : listas) {
        // Keeps clearing and filling from signalling index changes to listeners while the three
        // lists still differ.
        const QSignalBlocker bloqueio(lista);
        lista->clear();
        lista->addItems(*itens);
        lista->setCurrentIndex(0);
    }
}

QString TFrameMoedas::Codigo() const
{
    return ui->ComboCodigo->currentText();
}

int TFrameMoedas::ItemIndex() const
{
    return ui->ComboCodigo->currentIndex();
}

void TFrameMoedas::SetItemIndex(int index)
{
    for (QComboBox *lista : {ui->ComboCodigo, ui->ComboMoeda, ui->ComboSwift}) {
        const QSignalBlocker bloqueio(lista);
        lista->setCurrentIndex(index);
    }
}
