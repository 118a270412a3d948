/*
 * Turns a pint Document into UBL 2.1 Invoice XML, and checks such XML against a set of JP PINT
 * rules. invoiceXml writes the elements in schema order through the small Writer helper.
 * checkInvoiceXml parses the bytes into a tree of Nodes and runs Checker, which collects
 * rule-tagged failures, dropping exact repeats. The check reads only the produced bytes, not the
 * Document, so it verifies what the file would contain. writeInvoiceFile chains build, check and
 * write, and writes only when the check finds nothing.
 */
#include "pint/PintXml.h"

#include "common/TextFile.h"

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <memory>

namespace ksrapo::pint {

namespace {

// The root's default namespace; the checker requires the root element to be Invoice in it.
const QString kInvoiceNs = QStringLiteral("urn:oasis:names:specification:ubl:schema:xsd:Invoice-2");
// cac holds the aggregate elements that open and close write; cbc holds the basic elements that
// hold values.
const QString kCacNs = QStringLiteral("urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2");
const QString kCbcNs = QStringLiteral("urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2");
const QString kJpy = QStringLiteral("JPY");
// Every line's quantity uses this unit code, and the check rule ibr-cl-23 demands it.
const QString kUnit = QStringLiteral("H87");

// A decimal for quantities and prices: as typed when it has at most six decimals, else
// rounded to two.
QString decimalText(const ExactNumber& x)
{
    // Two-decimal rounding applies only past six decimals: "1.5" stays "1.5", while "0.3333333"
    // (seven decimals) becomes 33.33333 after ×100, rounds half away from zero to 33, and is
    // written 0.33. A text with no dot is kept as it is.
    const QString plain = x.toPlainText();
    const qsizetype dot = plain.indexOf(QLatin1Char('.'));
    if (dot < 0 || plain.size() - dot - 1 <= 6)
        return plain;
    return ExactNumber::fraction((x * ExactNumber(100)).roundedHalfAway(), 100).toPlainText();
}

class Writer {
public:
    // Auto formatting indents the output. Each open must be matched by a close, since close just
    // ends the innermost element.
    explicit Writer(QByteArray* out) : w(out) { w.setAutoFormatting(true); }

    void cbc(const QString& name, const QString& value) { w.writeTextElement(kCbcNs, name, value); }
    // Amounts are whole-yen integers with currencyID JPY, exactly the form the checker's amount
    // accepts, which has no decimal point.
    void amount(const QString& name, qint64 value)
    {
        w.writeStartElement(kCbcNs, name);
        w.writeAttribute(QStringLiteral("currencyID"), kJpy);
        w.writeCharacters(QString::number(value));
        w.writeEndElement();
    }
    void withAttribute(const QString& name, const QString& attribute, const QString& attributeValue, const QString& value)
    {
        w.writeStartElement(kCbcNs, name);
        w.writeAttribute(attribute, attributeValue);
        w.writeCharacters(value);
        w.writeEndElement();
    }
    void open(const QString& name) { w.writeStartElement(kCacNs, name); }
    void close() { w.writeEndElement(); }
    void taxScheme()
    {
        open(QStringLiteral("TaxScheme"));
        cbc(QStringLiteral("ID"), QStringLiteral("VAT"));
        close();
    }
    void period(const QDate& start, const QDate& end)
    {
        open(QStringLiteral("InvoicePeriod"));
        cbc(QStringLiteral("StartDate"), start.toString(Qt::ISODate));
        cbc(QStringLiteral("EndDate"), end.toString(Qt::ISODate));
        close();
    }
    // The children follow UBL's Party order: EndpointID, PartyIdentification, PostalAddress,
    // PartyTaxScheme, PartyLegalEntity.
    void party(const QString& role, const Party& p, bool seller, Profile profile)
    {
        open(role);
        open(QStringLiteral("Party"));
        // The EndpointID is written even with an empty endpoint; an empty element is then refused
        // by the check (ibr-079 and the endpoint presence rules).
        withAttribute(QStringLiteral("EndpointID"), QStringLiteral("schemeID"), p.endpoint.scheme, p.endpoint.id);
        if (seller && profile == Profile::NonTax) {
            // A business without a registration number names itself by its Peppol address.
            open(QStringLiteral("PartyIdentification"));
            // The same scheme and id as the endpoint serve as the non-tax seller's identification,
            // which satisfies ibr-co-26 in the check.
            withAttribute(QStringLiteral("ID"), QStringLiteral("schemeID"), p.endpoint.scheme, p.endpoint.id);
            close();
        }
        open(QStringLiteral("PostalAddress"));
        // The first address line is StreetName and any further lines are joined by spaces into
        // AdditionalStreetName. With no address, PostalAddress holds only the Country.
        if (!p.address.isEmpty())
            cbc(QStringLiteral("StreetName"), p.address.at(0));
        if (p.address.size() > 1)
            cbc(QStringLiteral("AdditionalStreetName"), p.address.mid(1).join(QLatin1Char(' ')));
        if (!p.postalCode.isEmpty())
            cbc(QStringLiteral("PostalZone"), p.postalCode);
        open(QStringLiteral("Country"));
        cbc(QStringLiteral("IdentificationCode"), QStringLiteral("JP"));
        close();
        close();
        // Only a billing seller carries the registration number; the check requires exactly one
        // PartyTaxScheme for billing and none for the non-tax profile.
        if (seller && profile == Profile::Billing) {
            open(QStringLiteral("PartyTaxScheme"));
            cbc(QStringLiteral("CompanyID"), p.taxId);
            taxScheme();
            close();
        }
        open(QStringLiteral("PartyLegalEntity"));
        cbc(QStringLiteral("RegistrationName"), p.name);
        close();
        close();
        close();
    }

    QXmlStreamWriter w;
};

} // namespace

QByteArray invoiceXml(const Document& doc)
{
    QByteArray out;
    Writer x(&out);
    QXmlStreamWriter& w = x.w;
    // The namespaces are declared before the root starts, so the cac and cbc prefixes are bound on
    // the Invoice element itself.
    w.writeStartDocument();
    w.writeNamespace(kCacNs, QStringLiteral("cac"));
    w.writeNamespace(kCbcNs, QStringLiteral("cbc"));
    w.writeDefaultNamespace(kInvoiceNs);
    w.writeStartElement(kInvoiceNs, QStringLiteral("Invoice"));
    x.cbc(QStringLiteral("CustomizationID"), customizationId(doc.profile));
    x.cbc(QStringLiteral("ProfileID"), kProfileId);
    x.cbc(QStringLiteral("ID"), doc.id);
    x.cbc(QStringLiteral("IssueDate"), doc.issueDate.toString(Qt::ISODate));
    // DueDate and Note are left out rather than written empty, because the check refuses empty
    // elements.
    if (doc.dueDate.isValid())
        x.cbc(QStringLiteral("DueDate"), doc.dueDate.toString(Qt::ISODate));
    x.cbc(QStringLiteral("InvoiceTypeCode"), invoiceTypeCode(doc.profile));
    if (!doc.note.isEmpty())
        x.cbc(QStringLiteral("Note"), doc.note);
    x.cbc(QStringLiteral("DocumentCurrencyCode"), kJpy);
    // The invoice period is always written; an invalid QDate gives empty text, which the check
    // refuses as an empty element.
    x.period(doc.periodStart, doc.periodEnd);
    x.party(QStringLiteral("AccountingSupplierParty"), doc.seller, true, doc.profile);
    x.party(QStringLiteral("AccountingCustomerParty"), doc.buyer, false, doc.profile);

    x.open(QStringLiteral("TaxTotal"));
    x.amount(QStringLiteral("TaxAmount"), doc.taxTotal);
    // Only used rows get a TaxSubtotal. A line whose row is unused would therefore lack a subtotal
    // for its category, which the check refuses (ibr-co-10).
    for (const TaxRow& row : doc.rows) {
        if (!row.used)
            continue;
        x.open(QStringLiteral("TaxSubtotal"));
        x.amount(QStringLiteral("TaxableAmount"), row.taxable);
        x.amount(QStringLiteral("TaxAmount"), row.tax);
        x.open(QStringLiteral("TaxCategory"));
        x.cbc(QStringLiteral("ID"), row.category);
        x.cbc(QStringLiteral("Percent"), row.percent.toPlainText());
        x.taxScheme();
        x.close();
        x.close();
    }
    x.close();

    x.open(QStringLiteral("LegalMonetaryTotal"));
    x.amount(QStringLiteral("LineExtensionAmount"), doc.lineTotal);
    // No allowances or charges are written, so the tax-exclusive total equals the line total; this
    // matches the check's lineSum − allowances + charges.
    x.amount(QStringLiteral("TaxExclusiveAmount"), doc.lineTotal);
    x.amount(QStringLiteral("TaxInclusiveAmount"), doc.taxInclusive);
    x.amount(QStringLiteral("PayableAmount"), doc.payable);
    x.close();

    // Line IDs run from 1 in list order.
    int n = 0;
    for (const Line& l : doc.lines) {
        x.open(QStringLiteral("InvoiceLine"));
        x.cbc(QStringLiteral("ID"), QString::number(++n));
        if (!l.note.isEmpty())
            x.cbc(QStringLiteral("Note"), l.note);
        x.withAttribute(QStringLiteral("InvoicedQuantity"), QStringLiteral("unitCode"), kUnit, decimalText(l.quantity));
        x.amount(QStringLiteral("LineExtensionAmount"), l.amount);
        // A dated line gets a one-day period, which the check requires to fall within the invoice
        // period.
        if (l.date.isValid())
            x.period(l.date, l.date);
        if (!l.documentId.isEmpty()) {
            x.open(QStringLiteral("DocumentReference"));
            x.cbc(QStringLiteral("ID"), l.documentId);
            x.close();
        }
        x.open(QStringLiteral("Item"));
        x.cbc(QStringLiteral("Name"), l.name);
        // l.row selects one of the two rows, so it must be 0 or 1.
        const TaxRow& row = doc.rows[l.row];
        x.open(QStringLiteral("ClassifiedTaxCategory"));
        x.cbc(QStringLiteral("ID"), row.category);
        x.cbc(QStringLiteral("Percent"), row.percent.toPlainText());
        x.taxScheme();
        x.close();
        x.close();
        x.open(QStringLiteral("Price"));
        // The price is written by hand because amount takes whole yen as qint64, while a price may
        // carry decimals through decimalText.
        w.writeStartElement(kCbcNs, QStringLiteral("PriceAmount"));
        w.writeAttribute(QStringLiteral("currencyID"), kJpy);
        w.writeCharacters(decimalText(l.price));
        w.writeEndElement();
        x.close();
        x.close();
    }
    // This ends the Invoice root opened above.
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// ---- The check ------------------------------------------------------------------------------

namespace {

// A stripped-down element tree: namespace, local name, concatenated text, attributes by local name
// and children in document order. All lookups match on the local name only, ignoring cac or cbc.
struct Node {
    QString ns, name, text;
    QList<std::pair<QString, QString>> attributes;
    QList<std::shared_ptr<Node>> children;

    // Returns the first attribute of that name; an absent attribute and an empty one both give an
    // empty string.
    QString attribute(const QString& n) const
    {
        for (const auto& [k, v] : attributes)
            if (k == n)
                return v;
        return {};
    }
    // Looks only at direct children, never deeper.
    QList<const Node*> all(const QString& n) const
    {
        QList<const Node*> r;
        for (const auto& c : children)
            if (c->name == n)
                r << c.get();
        return r;
    }
    // Returns the first direct child of that name, so any later duplicates are invisible to one,
    // at and textAt.
    const Node* one(const QString& n) const
    {
        for (const auto& c : children)
            if (c->name == n)
                return c.get();
        return nullptr;
    }
    // A path of child names, "cac:Party/cbc:EndpointID" written "Party/EndpointID".
    const Node* at(const QString& path) const
    {
        // Each step takes the first matching child, and a miss at any step gives null. For
        // "Party/EndpointID", a Party without EndpointID yields null.
        const Node* n = this;
        for (const QString& part : path.split(QLatin1Char('/'))) {
            n = n->one(part);
            if (!n)
                return nullptr;
        }
        return n;
    }
    QString textAt(const QString& path) const
    {
        const Node* n = at(path);
        // A missing element and a blank one both give an empty string, so the checks treat them
        // alike.
        return n ? n->text.trimmed() : QString();
    }
};

std::shared_ptr<Node> parse(const QByteArray& xml, QString& error)
{
    QXmlStreamReader r(xml);
    std::shared_ptr<Node> root;
    // The stack holds raw pointers to nodes owned through root and the children lists, so they
    // stay valid while the tree lives.
    QList<Node*> stack;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            auto n = std::make_shared<Node>();
            n->ns = r.namespaceUri().toString();
            n->name = r.name().toString();
            for (const QXmlStreamAttribute& a : r.attributes())
                n->attributes.append({a.name().toString(), a.value().toString()});
            // The first start element becomes the root; every later element hangs under the
            // innermost open one.
            if (stack.isEmpty())
                root = n;
            else
                stack.last()->children.append(n);
            stack.append(n.get());
        } else if (r.isEndElement()) {
            // An end element closes the innermost open node.
            stack.removeLast();
        } else if (r.isCharacters() && !stack.isEmpty()) {
            // Character pieces are appended, so text split across reads is joined. Whitespace
            // between child elements also lands in the parent's text, which is why the readers
            // trim.
            stack.last()->text += r.text();
        }
    }
    // On any reader error the partial tree is dropped, and only the error text is returned.
    if (r.hasError()) {
        error = r.errorString();
        return nullptr;
    }
    return root;
}

class Checker {
public:
    // Failures are kept in the order found; writeInvoiceFile reports only the first.
    QList<RuleFailure> failures;

    void fail(const QString& rule, const QString& message)
    {
        // The same rule with the same message is kept once, so a check reached twice with the same
        // location does not repeat.
        for (const RuleFailure& f : failures)
            if (f.rule == rule && f.message == message)
                return;
        failures.append({rule, message});
    }
    void require(bool ok, const QString& rule, const QString& message)
    {
        if (!ok)
            fail(rule, message);
    }

    // A JPY amount: whole yen, currency JPY. Nothing when it is absent or broken.
    std::optional<ExactNumber> amount(const Node* n, const QString& what)
    {
        // An absent element gives nothing without a failure; callers report absence under their
        // own rules.
        if (!n)
            return std::nullopt;
        // Accepted: an optional minus, digits and an optional fraction. Signs like "+", exponents
        // and separators fail.
        static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
        const QString t = n->text.trimmed();
        if (!number.match(t).hasMatch()) {
            fail(QStringLiteral("ibr-079"), what + QStringLiteral("「") + t + QStringLiteral("」が金額ではありません"));
            return std::nullopt;
        }
        // A wrong currency is reported, but the value is still returned, so the sums below go on.
        if (n->attribute(QStringLiteral("currencyID")) != kJpy)
            fail(QStringLiteral("ibr-126"), what + QStringLiteral("の通貨がJPYではありません"));
        const ExactNumber v = exactValue(t);
        // "100.0" is whole but has a dot, so it fails, as does "100.5". Tax amounts fail under
        // aligned-ibr-jp-06, all others under JPY-whole-yen. The value is returned either way.
        if (!v.isWhole() || t.contains(QLatin1Char('.')))
            fail(n->name == QStringLiteral("TaxAmount") ? QStringLiteral("aligned-ibr-jp-06") : QStringLiteral("JPY-whole-yen"),
                 what + QStringLiteral("「") + t + QStringLiteral("」に円未満の端数があります"));
        return v;
    }

    // Checks the whole tree recursively. An element that has only attributes and no text or
    // children counts as empty too.
    void emptyElements(const Node& n)
    {
        if (n.children.isEmpty() && n.text.trimmed().isEmpty())
            fail(QStringLiteral("ibr-079"), QStringLiteral("空の要素 %1 があります").arg(n.name));
        for (const auto& c : n.children)
            emptyElements(*c);
    }

    void endpoint(const Node* party, const QString& who, const QString& presentRule, const QString& schemeRule)
    {
        // A missing party is reported as a missing endpoint.
        const Node* e = party ? party->one(QStringLiteral("EndpointID")) : nullptr;
        if (!e || e->text.trimmed().isEmpty()) {
            fail(presentRule, who + QStringLiteral("の電子アドレス（EndpointID）がありません"));
            return;
        }
        const QString scheme = e->attribute(QStringLiteral("schemeID"));
        if (scheme.isEmpty()) {
            fail(schemeRule, who + QStringLiteral("の電子アドレスに種類（schemeID）がありません"));
            return;
        }
        // The same endpointProblem that checks the address question in PintCommand::ask is applied
        // here, so both accept the same schemes and id forms.
        const QString problem = endpointProblem(Endpoint{scheme, e->text.trimmed()});
        if (!problem.isEmpty())
            fail(QStringLiteral("ibr-cl-25"), who + QStringLiteral("の電子アドレス: ") + problem);
    }

    void postalAddress(const Node* party, const QString& who, const QString& presentRule, const QString& countryRule)
    {
        const Node* a = party ? party->one(QStringLiteral("PostalAddress")) : nullptr;
        if (!a) {
            fail(presentRule, who + QStringLiteral("の住所（PostalAddress）がありません"));
            return;
        }
        // A missing Country reads as an empty string and so fails the country rule.
        const QString country = a->textAt(QStringLiteral("Country/IdentificationCode"));
        require(country == QStringLiteral("JP"), countryRule, who + QStringLiteral("の国コードが JP ではありません"));
    }

    void taxCategory(const Node* c, const QString& where, const QString& presentRule)
    {
        if (!c) {
            fail(presentRule, where + QStringLiteral("に税区分がありません"));
            return;
        }
        const QString id = c->textAt(QStringLiteral("ID"));
        // Only S, AA and E are accepted; the value of Percent is only required to exist.
        static const QStringList known = {QStringLiteral("S"), QStringLiteral("AA"), QStringLiteral("E")};
        require(known.contains(id), QStringLiteral("aligned-ibrp-cl-01-jp"),
                where + QStringLiteral("の税区分「%1」は使えません").arg(id));
        require(c->one(QStringLiteral("Percent")) != nullptr, presentRule, where + QStringLiteral("に税率がありません"));
        require(c->textAt(QStringLiteral("TaxScheme/ID")) == QStringLiteral("VAT"), QStringLiteral("aligned-ibr-jp-03"),
                where + QStringLiteral("の税の種類が VAT ではありません"));
    }

    void run(const Node& inv)
    {
        // The root must match on both local name and namespace.
        require(inv.name == QStringLiteral("Invoice") && inv.ns == kInvoiceNs, QStringLiteral("ibr-001"),
                QStringLiteral("UBL の Invoice ではありません"));
        emptyElements(inv);
        const QString customization = inv.textAt(QStringLiteral("CustomizationID"));
        // The profile comes from CustomizationID. If the identifier is neither profile's, both
        // flags are false: the profile-specific seller and tax checks are skipped, and the type
        // code is held to 380.
        const bool billing = customization == customizationId(Profile::Billing);
        const bool nonTax = customization == customizationId(Profile::NonTax);
        require(!customization.isEmpty(), QStringLiteral("ibr-001"), QStringLiteral("仕様の識別子（CustomizationID）がありません"));
        require(customization.isEmpty() || billing || nonTax, QStringLiteral("aligned-ibrp-001-jp"),
                QStringLiteral("仕様の識別子「%1」は JP PINT のものではありません").arg(customization));
        require(inv.textAt(QStringLiteral("ProfileID")) == kProfileId, QStringLiteral("aligned-ibrp-002-jp"),
                QStringLiteral("ProfileID が urn:peppol:bis:billing ではありません"));
        require(!inv.textAt(QStringLiteral("ID")).isEmpty(), QStringLiteral("ibr-002"), QStringLiteral("請求書番号がありません"));
        // The pattern alone would let a month of 13 through; QDate's validity catches such
        // impossible days.
        static const QRegularExpression isoDate(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
        auto dateOk = [&](const QString& t) { return isoDate.match(t).hasMatch() && QDate::fromString(t, Qt::ISODate).isValid(); };
        const QString issue = inv.textAt(QStringLiteral("IssueDate"));
        require(!issue.isEmpty(), QStringLiteral("ibr-003"), QStringLiteral("発行日がありません"));
        // Only dates that are present are checked here; whether they are required is decided
        // elsewhere.
        for (const QString& d : {issue, inv.textAt(QStringLiteral("DueDate")), inv.textAt(QStringLiteral("InvoicePeriod/StartDate")),
                                 inv.textAt(QStringLiteral("InvoicePeriod/EndDate"))})
            require(d.isEmpty() || dateOk(d), QStringLiteral("ibr-073"), QStringLiteral("日付「%1」の形が YYYY-MM-DD ではありません").arg(d));
        // The invoice of a business not registered for tax has a type code of its own.
        const QString typeCode = inv.textAt(QStringLiteral("InvoiceTypeCode"));
        if (nonTax)
            require(typeCode == invoiceTypeCode(Profile::NonTax), QStringLiteral("ibr-cl-01-jp-ntr"),
                    QStringLiteral("請求書の種類コードが 480 ではありません"));
        else
            require(typeCode == invoiceTypeCode(Profile::Billing), QStringLiteral("aligned-ibrp-cl-02-jp"),
                    QStringLiteral("請求書の種類コードが 380 ではありません"));
        require(inv.textAt(QStringLiteral("DocumentCurrencyCode")) == kJpy, QStringLiteral("ibr-005"),
                QStringLiteral("通貨コードが JPY ではありません"));
        // The parsed tree keeps duplicates, so repeats can be counted here even though one and
        // textAt read only the first.
        require(inv.all(QStringLiteral("Note")).size() <= 1, QStringLiteral("ibr-sr-51"), QStringLiteral("備考（Note）が二つ以上あります"));
        require(inv.all(QStringLiteral("InvoicePeriod")).size() <= 1, QStringLiteral("ibr-097"),
                QStringLiteral("請求期間が二つ以上あります"));
        // The order of the header elements the schema demands.
        static const QStringList order = {QStringLiteral("CustomizationID"), QStringLiteral("ProfileID"), QStringLiteral("ID"),
                                          QStringLiteral("IssueDate"), QStringLiteral("DueDate"), QStringLiteral("InvoiceTypeCode"),
                                          QStringLiteral("Note"), QStringLiteral("DocumentCurrencyCode"), QStringLiteral("InvoicePeriod"),
                                          QStringLiteral("AccountingSupplierParty"), QStringLiteral("AccountingCustomerParty"),
                                          QStringLiteral("TaxTotal"), QStringLiteral("LegalMonetaryTotal"), QStringLiteral("InvoiceLine")};
        // For example, a Note after DocumentCurrencyCode gives index 6 after 7, which fails.
        // Repeats of one element, such as InvoiceLine, pass since i >= last.
        qsizetype last = -1;
        for (const auto& c : inv.children) {
            const qsizetype i = order.indexOf(c->name);
            if (i < 0)
                continue;  // an element this program does not write has its own place
            require(i >= last, QStringLiteral("UBL-Invoice-2.1.xsd"), QStringLiteral("要素 %1 の位置がスキーマの順序と違います").arg(c->name));
            last = std::max(last, i);
        }

        // Parties.
        const Node* seller = inv.at(QStringLiteral("AccountingSupplierParty/Party"));
        const Node* buyer = inv.at(QStringLiteral("AccountingCustomerParty/Party"));
        require(seller && !seller->textAt(QStringLiteral("PartyLegalEntity/RegistrationName")).isEmpty(), QStringLiteral("ibr-006"),
                QStringLiteral("納品元の名前がありません"));
        require(buyer && !buyer->textAt(QStringLiteral("PartyLegalEntity/RegistrationName")).isEmpty(), QStringLiteral("ibr-007"),
                QStringLiteral("取引先の名前がありません"));
        endpoint(seller, QStringLiteral("納品元"), QStringLiteral("ibr-081"), QStringLiteral("ibr-062"));
        endpoint(buyer, QStringLiteral("取引先"), QStringLiteral("ibr-080"), QStringLiteral("ibr-063"));
        postalAddress(seller, QStringLiteral("納品元"), QStringLiteral("ibr-008"), QStringLiteral("ibr-009"));
        postalAddress(buyer, QStringLiteral("取引先"), QStringLiteral("ibr-010"), QStringLiteral("ibr-011"));
        const QList<const Node*> taxSchemes = seller ? seller->all(QStringLiteral("PartyTaxScheme")) : QList<const Node*>{};
        // Billing needs exactly one PartyTaxScheme, and each one found must hold "T" plus 13
        // digits under VAT.
        if (billing) {
            static const QRegularExpression reg(QStringLiteral("^T[0-9]{13}$"));
            require(taxSchemes.size() == 1, QStringLiteral("aligned-ibr-jp-04"), QStringLiteral("納品元の登録番号がありません"));
            for (const Node* t : taxSchemes) {
                const QString id = t->textAt(QStringLiteral("CompanyID"));
                require(reg.match(id).hasMatch(), QStringLiteral("aligned-ibr-jp-01"),
                        QStringLiteral("登録番号「%1」が「T」と13桁の数字ではありません").arg(id));
                require(t->textAt(QStringLiteral("TaxScheme/ID")) == QStringLiteral("VAT"), QStringLiteral("aligned-ibr-jp-03"),
                        QStringLiteral("登録番号の税の種類が VAT ではありません"));
            }
        } else if (nonTax) {
            require(taxSchemes.isEmpty(), QStringLiteral("aligned-ibr-jp-04-ntr"),
                    QStringLiteral("登録番号のない事業者の請求書に登録番号があります"));
            // The non-tax seller must be identified either by PartyIdentification/ID or by
            // PartyLegalEntity/CompanyID.
            require(seller && (seller->at(QStringLiteral("PartyIdentification/ID")) || seller->at(QStringLiteral("PartyLegalEntity/CompanyID"))),
                    QStringLiteral("ibr-co-26"), QStringLiteral("納品元を識別する番号がありません"));
        }

        // Lines.
        const QList<const Node*> lines = inv.all(QStringLiteral("InvoiceLine"));
        require(!lines.isEmpty(), QStringLiteral("ibr-016"), QStringLiteral("明細行がひとつもありません"));
        ExactNumber lineSum;
        QList<std::pair<QString, ExactNumber>> lineSumByCategory;  // "S 10" → Σ
        const Node* invoicePeriod = inv.one(QStringLiteral("InvoicePeriod"));
        const QString periodStart = invoicePeriod ? invoicePeriod->textAt(QStringLiteral("StartDate")) : QString();
        const QString periodEnd = invoicePeriod ? invoicePeriod->textAt(QStringLiteral("EndDate")) : QString();
        bool anyLinePeriod = false;
        for (const Node* l : lines) {
            // The label uses the line's ID text, so it is just 明細 when the ID is missing.
            const QString where = QStringLiteral("明細%1").arg(l->textAt(QStringLiteral("ID")));
            require(!l->textAt(QStringLiteral("ID")).isEmpty(), QStringLiteral("ibr-021"), QStringLiteral("明細行の番号がありません"));
            const Node* q = l->one(QStringLiteral("InvoicedQuantity"));
            require(q != nullptr, QStringLiteral("ibr-022"), where + QStringLiteral("に数量がありません"));
            if (q)
                require(q->attribute(QStringLiteral("unitCode")) == kUnit, QStringLiteral("ibr-cl-23"),
                        where + QStringLiteral("の単位コードが H87 ではありません"));
            const Node* a = l->one(QStringLiteral("LineExtensionAmount"));
            require(a != nullptr, QStringLiteral("ibr-024"), where + QStringLiteral("に金額がありません"));
            require(!l->textAt(QStringLiteral("Item/Name")).isEmpty(), QStringLiteral("ibr-025"), where + QStringLiteral("に品名がありません"));
            const Node* price = l->at(QStringLiteral("Price/PriceAmount"));
            require(price != nullptr, QStringLiteral("ibr-026"), where + QStringLiteral("に単価がありません"));
            if (price)
                require(!exactValue(price->text).isNegative(), QStringLiteral("ibr-027"), where + QStringLiteral("の単価がマイナスです"));
            const Node* cat = l->at(QStringLiteral("Item/ClassifiedTaxCategory"));
            taxCategory(cat, where, QStringLiteral("aligned-ibrp-050-jp"));
            // The amount is parsed after the category check. A broken amount adds to no sum, so
            // its absence shows up in the later total mismatches as well as in its own failure.
            const auto v = amount(a, where + QStringLiteral("の金額"));
            if (v) {
                lineSum = lineSum + *v;
                if (cat) {
                    // The key is the category ID and the percent as ExactNumber text, for example
                    // "S 10". It is built the same way as the subtotal key below, so line sums and
                    // subtotals meet on it. A line without a category counts in lineSum only.
                    const QString key = cat->textAt(QStringLiteral("ID")) + QLatin1Char(' ') + exactValue(cat->textAt(QStringLiteral("Percent"))).toPlainText();
                    auto it = std::find_if(lineSumByCategory.begin(), lineSumByCategory.end(), [&](const auto& p) { return p.first == key; });
                    if (it == lineSumByCategory.end())
                        lineSumByCategory.append({key, *v});
                    else
                        it->second = it->second + *v;
                }
            }
            // The dates are compared as text, which orders YYYY-MM-DD strings as dates. A
            // comparison is skipped when either side is empty.
            if (const Node* p = l->one(QStringLiteral("InvoicePeriod"))) {
                anyLinePeriod = true;
                const QString s = p->textAt(QStringLiteral("StartDate")), e = p->textAt(QStringLiteral("EndDate"));
                require(!s.isEmpty() || !e.isEmpty(), QStringLiteral("ibr-co-20"), where + QStringLiteral("の期間に日付がありません"));
                require(s.isEmpty() || e.isEmpty() || s <= e, QStringLiteral("ibr-030"), where + QStringLiteral("の期間の終わりが始まりより前です"));
                require(s.isEmpty() || periodStart.isEmpty() || s >= periodStart, QStringLiteral("ibr-085"),
                        where + QStringLiteral("の日付が請求期間の前です"));
                require(e.isEmpty() || periodEnd.isEmpty() || e <= periodEnd, QStringLiteral("ibr-086"),
                        where + QStringLiteral("の日付が請求期間の後です"));
            }
        }
        // A period is needed somewhere: on the invoice or on at least one line.
        require(invoicePeriod || anyLinePeriod, QStringLiteral("aligned-ibrp-052"), QStringLiteral("請求期間も明細の期間もありません"));
        if (invoicePeriod) {
            require(!periodStart.isEmpty() || !periodEnd.isEmpty(), QStringLiteral("ibr-co-19"), QStringLiteral("請求期間に日付がありません"));
            require(periodStart.isEmpty() || periodEnd.isEmpty() || periodStart <= periodEnd, QStringLiteral("ibr-029"),
                    QStringLiteral("請求期間の終わりが始まりより前です"));
        }

        // Tax.
        const QList<const Node*> taxTotals = inv.all(QStringLiteral("TaxTotal"));
        // Only the first TaxTotal is examined, even when there are several.
        require(taxTotals.size() == 1, QStringLiteral("aligned-ibrp-053-jp"), QStringLiteral("消費税の合計がひとつではありません"));
        std::optional<ExactNumber> taxTotal;
        if (!taxTotals.isEmpty()) {
            const Node* tt = taxTotals.first();
            taxTotal = amount(tt->one(QStringLiteral("TaxAmount")), QStringLiteral("消費税額の合計"));
            require(tt->one(QStringLiteral("TaxAmount")) != nullptr, QStringLiteral("ibr-co-14"), QStringLiteral("消費税額の合計がありません"));
            ExactNumber subtotalSum;
            QStringList seen;
            for (const Node* st : tt->all(QStringLiteral("TaxSubtotal"))) {
                const Node* cat = st->one(QStringLiteral("TaxCategory"));
                const QString id = cat ? cat->textAt(QStringLiteral("ID")) : QString();
                const ExactNumber percent = cat ? exactValue(cat->textAt(QStringLiteral("Percent"))) : ExactNumber();
                // The row label, such as "10%対象", is built from the percent and names the subtotal
                // in messages.
                const QString row = percent.toPlainText() + QStringLiteral("%対象");
                taxCategory(cat, row, QStringLiteral("aligned-ibrp-048"));
                const auto taxable = amount(st->one(QStringLiteral("TaxableAmount")), row + QStringLiteral("の税抜額"));
                const auto tax = amount(st->one(QStringLiteral("TaxAmount")), row + QStringLiteral("の消費税額"));
                require(taxable.has_value(), QStringLiteral("aligned-ibrp-045"), row + QStringLiteral("に税抜額がありません"));
                require(tax.has_value(), QStringLiteral("aligned-ibrp-046"), row + QStringLiteral("に消費税額がありません"));
                // A subtotal missing either amount is left out of the sums and of the keys seen,
                // so its lines are also reported as having no subtotal.
                if (!taxable || !tax)
                    continue;
                subtotalSum = subtotalSum + *tax;
                const QString key = id + QLatin1Char(' ') + percent.toPlainText();
                seen << key;
                const auto it = std::find_if(lineSumByCategory.begin(), lineSumByCategory.end(), [&](const auto& p) { return p.first == key; });
                const ExactNumber lines = it == lineSumByCategory.end() ? ExactNumber(0) : it->second;
                // For example, lines of 1000 and 2000 under "S 10" must meet a taxable amount of
                // exactly 3000.
                require(lines == *taxable, QStringLiteral("ibr-co-10"),
                        row + QStringLiteral("の明細の合計 %1 円が税抜額 %2 円と合いません").arg(lines.toPlainText(), taxable->toPlainText()));
                if (nonTax) {
                    require(tax->isZero(), QStringLiteral("aligned-ibr-jp-07-ntr"), row + QStringLiteral("の消費税額が0ではありません"));
                } else if (percent.roundedHalfAway() != 0) {
                    const ExactNumber exact = *taxable * percent / ExactNumber(100);
                    const qint64 floor = exact.isNegative() ? (exact.isWhole() ? exact.truncated() : exact.truncated() - 1) : exact.truncated();
                    const qint64 ceiling = exact.isWhole() ? exact.truncated() : floor + 1;
                    if (*tax < ExactNumber(floor) || ExactNumber(ceiling) < *tax)
                        fail(QStringLiteral("aligned-ibrp-051-jp"),
                             QStringLiteral("%1: 消費税額 %2 円は、税抜額 %3 円 × %4% = %5 円の端数処理（%6〜%7 円）と合いません")
                                 .arg(row, tax->toPlainText(), taxable->toPlainText(), percent.toPlainText(),
                                      ExactNumber::fraction((exact * ExactNumber(100)).roundedHalfAway(), 100).toPlainText(),
                                      QString::number(floor), QString::number(ceiling)));
                } else {
                    // A percent that rounds to 0 allows no tax at all.
                    require(tax->isZero(), QStringLiteral("aligned-ibrp-051-jp"), row + QStringLiteral("の消費税額が0ではありません"));
                }
            }
            // The reverse direction: every category used by lines must have a subtotal.
            for (const auto& [key, sum] : lineSumByCategory)
                require(seen.contains(key), QStringLiteral("ibr-co-10"),
                        QStringLiteral("明細の税区分 %1% に税率ごとの合計がありません").arg(key));
            // The header tax must equal the sum of the subtotal taxes actually read.
            if (taxTotal)
                require(*taxTotal == subtotalSum, QStringLiteral("ibr-co-14"),
                        QStringLiteral("消費税額の合計 %1 円が税率ごとの消費税額の和 %2 円と合いません")
                            .arg(taxTotal->toPlainText(), subtotalSum.toPlainText()));
        }

        // Totals.
        const Node* totals = inv.one(QStringLiteral("LegalMonetaryTotal"));
        // An absent total is reported under its own rule; absent or broken totals give nothing,
        // and the comparisons that need them are skipped.
        const auto get = [&](const QString& name, const QString& rule, const QString& what) -> std::optional<ExactNumber> {
            const Node* n = totals ? totals->one(name) : nullptr;
            require(n != nullptr, rule, what + QStringLiteral("がありません"));
            return amount(n, what);
        };
        const auto lineTotal = get(QStringLiteral("LineExtensionAmount"), QStringLiteral("ibr-012"), QStringLiteral("明細の合計"));
        const auto exclusive = get(QStringLiteral("TaxExclusiveAmount"), QStringLiteral("ibr-013"), QStringLiteral("税抜の合計"));
        const auto inclusive = get(QStringLiteral("TaxInclusiveAmount"), QStringLiteral("ibr-014"), QStringLiteral("税込の合計"));
        const auto payable = get(QStringLiteral("PayableAmount"), QStringLiteral("ibr-015"), QStringLiteral("ご請求額"));
        // The optional totals count as 0 when absent or unreadable, so the formulas below hold
        // with only the required totals.
        const auto optionalAmount = [&](const QString& name, const QString& what) {
            const Node* n = totals ? totals->one(name) : nullptr;
            return n ? amount(n, what).value_or(ExactNumber(0)) : ExactNumber(0);
        };
        const ExactNumber allowances = optionalAmount(QStringLiteral("AllowanceTotalAmount"), QStringLiteral("値引の合計"));
        const ExactNumber charges = optionalAmount(QStringLiteral("ChargeTotalAmount"), QStringLiteral("追加料金の合計"));
        const ExactNumber prepaid = optionalAmount(QStringLiteral("PrepaidAmount"), QStringLiteral("入金済みの額"));
        const ExactNumber rounding = optionalAmount(QStringLiteral("PayableRoundingAmount"), QStringLiteral("端数調整額"));
        // The invoice-level AllowanceCharge elements and their totals must agree. Since invoiceXml
        // writes neither, both totals must be absent or zero.
        require(inv.all(QStringLiteral("AllowanceCharge")).isEmpty() || !(allowances.isZero() && charges.isZero()),
                QStringLiteral("ibr-co-11"), QStringLiteral("値引・追加料金の合計がありません"));
        require(!inv.all(QStringLiteral("AllowanceCharge")).isEmpty() || allowances.isZero(), QStringLiteral("ibr-co-11"),
                QStringLiteral("値引の合計が値引の和と合いません"));
        require(!inv.all(QStringLiteral("AllowanceCharge")).isEmpty() || charges.isZero(), QStringLiteral("ibr-co-12"),
                QStringLiteral("追加料金の合計が追加料金の和と合いません"));
        // The totals chain: with lines of 3000 and tax 300, the exclusive total must be 3000, the
        // inclusive total 3300 and the payable amount 3300, given no prepaid or rounding amounts.
        if (lineTotal)
            require(*lineTotal == lineSum, QStringLiteral("ibr-co-10"),
                    QStringLiteral("明細の合計 %1 円が明細金額の和 %2 円と合いません").arg(lineTotal->toPlainText(), lineSum.toPlainText()));
        if (exclusive)
            require(*exclusive == lineSum - allowances + charges, QStringLiteral("ibr-co-13"),
                    QStringLiteral("税抜の合計 %1 円が明細の和 %2 円と合いません").arg(exclusive->toPlainText(), lineSum.toPlainText()));
        if (inclusive && exclusive && taxTotal)
            require(*inclusive == *exclusive + *taxTotal, QStringLiteral("ibr-co-15"),
                    QStringLiteral("税込の合計 %1 円が税抜の合計 %2 円と消費税額 %3 円の和と合いません")
                        .arg(inclusive->toPlainText(), exclusive->toPlainText(), taxTotal->toPlainText()));
        if (payable && inclusive)
            require(*payable == *inclusive - prepaid + rounding, QStringLiteral("ibr-co-16"),
                    QStringLiteral("ご請求額 %1 円が税込の合計 %2 円と合いません").arg(payable->toPlainText(), inclusive->toPlainText()));
    }
};

} // namespace

QList<RuleFailure> checkInvoiceXml(const QByteArray& xml)
{
    QString error;
    const std::shared_ptr<Node> root = parse(xml, error);
    // Unreadable XML gives a single failure under the rule "XML"; no rule checks run on it.
    if (!root)
        return {RuleFailure{QStringLiteral("XML"), QStringLiteral("XMLとして読めません: ") + error}};
    Checker c;
    c.run(*root);
    // An empty list means every check passed.
    return c.failures;
}

QString refusalTitle() { return QStringLiteral("電子インボイス"); }

QString refusalText(const QString& rule, const QString& message)
{
    QString text = QStringLiteral("電子インボイスを出力できません。\n") + message;
    // The rule is appended in parentheses only when there is one, so plain failures show just the
    // message.
    if (!rule.isEmpty())
        text += QStringLiteral("\n（規則 ") + rule + QStringLiteral("）");
    return text;
}

std::optional<RuleFailure> writeInvoiceFile(const QString& path, const Document& doc)
{
    const QByteArray xml = invoiceXml(doc);
    // The check runs on the exact bytes about to be written, and only its first failure is
    // returned.
    const QList<RuleFailure> failures = checkInvoiceXml(xml);
    if (!failures.isEmpty())
        return failures.first();
    // The file is touched only after a clean check. A write error comes back with an empty rule,
    // which PintExporter::refuse shows under its plain heading.
    const QString error = writeFileAtomically(path, xml);
    if (!error.isEmpty())
        return RuleFailure{QString(), error};
    return std::nullopt;
}

} // namespace ksrapo::pint
