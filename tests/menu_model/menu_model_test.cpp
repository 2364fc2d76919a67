// The menu model and its two codecs: what the service receives, and what the menu library keeps.
#include "menu_model/codec.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

Json parse(const char *text)
{
    return Json::parse(text);
}

// A record as the library's files hold it today: local members on every level, set in the order the
// owner happened to set them.
const char *const kKept =
    R"({"nombre":"Menú del día","tiposPlato":[{"nombre":"Segundos","platos":[)"
    R"({"nombre":"Merluza","precio":"14","traducciones":{"en":"Hake","ca":"Lluç"},"alergenos":["Gluten","Pescado"]},)"
    R"({"nombre":"Pollo","precio":"12"}],"traducciones":{"ca":"Segons"}}],)"
    R"("traducciones":{"ca":"Menú del dia"},"precio":"14,50","incluye":["pan","café"],"fecha":"","idBar":"b1"})";

TEST(MenuCodec, AKeptRecordReadsAndWritesBackAsItWas)
{
    const std::optional<model::Menu> menu = model::fromRecord(parse(kKept));
    ASSERT_TRUE(menu.has_value());
    EXPECT_EQ(model::toRecord(*menu).dump(), parse(kKept).dump());
    const model::Plato &merluza = menu->tiposPlato[0].platos[0];
    EXPECT_EQ(merluza.alergenos(), QStringList({"Gluten", "Pescado"}));
    EXPECT_EQ(merluza.traducciones().of("ca"), "Lluç");
    EXPECT_EQ(menu->incluye(), QStringList({"pan", "café"}));
}

TEST(MenuCodec, TheServiceReceivesNothingKeptHereOnly)
{
    const std::optional<model::Menu> menu = model::fromRecord(parse(kKept));
    ASSERT_TRUE(menu.has_value());
    EXPECT_EQ(
        model::serviceBody(*menu).dump(),
        R"({"nombre":"Menú del día","tiposPlato":[{"nombre":"Segundos","platos":[{"nombre":"Merluza",)"
        R"("precio":"14"},{"nombre":"Pollo","precio":"12"}]}],"precio":"14,50","fecha":"","idBar":"b1"})");
}

TEST(MenuCodec, ThePriceDateAndBarGoInTheOrderTheyWereFirstSet)
{
    model::MenuModel menu;
    EXPECT_EQ(model::serviceBody(menu.menu()).dump(), R"({"nombre":"","tiposPlato":[]})");
    menu.setFecha(QString());
    menu.setIdBar(7);
    menu.setPrecio(QStringLiteral("9"));
    menu.setFecha(QStringLiteral("2026-12-17")); // set again: keeps its place
    EXPECT_EQ(model::serviceBody(menu.menu()).dump(),
              R"({"nombre":"","tiposPlato":[],"fecha":"2026-12-17","idBar":7,"precio":"9"})");
}

TEST(MenuCodec, RecordsNotOfAMenusShapeAreRefusedAndUnknownMarksLeftOut)
{
    for (const char *bad :
         {R"([])", R"({"tiposPlato":[]})", R"({"nombre":"a"})",
          R"({"nombre":"a","tiposPlato":[],"precio":3})", R"({"nombre":"a","tiposPlato":[{"nombre":"b"}]})",
          R"({"nombre":"a","tiposPlato":[{"nombre":"b","platos":[{"nombre":"c"}]}]})"})
        EXPECT_FALSE(model::fromRecord(parse(bad)).has_value()) << bad;
    const std::optional<model::Menu> odd = model::fromRecord(parse(
        R"({"nombre":"a","tiposPlato":[{"nombre":"b","platos":[{"nombre":"c","precio":"1",)"
        R"("alergenos":["Pescado","Trufa","Gluten",3],"traducciones":{"xx":"?","en":"C"}}]}],"incluye":["wifi"]})"));
    ASSERT_TRUE(odd.has_value());
    EXPECT_EQ(model::toRecord(*odd).dump(),
              R"({"nombre":"a","tiposPlato":[{"nombre":"b","platos":[{"nombre":"c","precio":"1",)"
              R"("alergenos":["Gluten","Pescado"],"traducciones":{"en":"C"}}]}]})");
}

TEST(MenuModel, ChangesReachWhatTheyAddressByIdentityWhateverMovedAround)
{
    model::MenuModel menu;
    const model::Id primeros = menu.addTipo(QStringLiteral("Primeros"));
    const model::Id segundos = menu.addTipo(QStringLiteral("Segundos"));
    model::Plato sopa;
    sopa.nombre = QStringLiteral("Sopa");
    const model::Id dish = menu.addPlato(segundos, sopa);
    QSignalSpy translated(&menu, &model::MenuModel::translated);

    // a pop-up opened on the dish of the second dish type, then the first dish type deleted
    menu.removeTipo(primeros);
    menu.setTranslation({segundos, dish}, QStringLiteral("ca"), QStringLiteral("Sopa castellana"));
    menu.setMarks(segundos, dish, {QStringLiteral("Apio")});
    ASSERT_EQ(menu.menu().tiposPlato.size(), 1u);
    EXPECT_EQ(menu.menu().tiposPlato[0].platos[0].traducciones().of("ca"), "Sopa castellana");
    EXPECT_EQ(menu.menu().tiposPlato[0].platos[0].alergenos(), QStringList({"Apio"}));
    EXPECT_EQ(translated.count(), 1);

    // what is gone stays gone: nothing else is touched, and a new dish type never takes an old identity
    const Json before = model::toRecord(menu.menu());
    menu.setTranslation({primeros, 0}, QStringLiteral("ca"), QStringLiteral("Primers"));
    menu.setMarks(primeros, dish, {QStringLiteral("Gluten")});
    menu.removePlato(primeros, dish);
    EXPECT_EQ(model::toRecord(menu.menu()).dump(), before.dump());
    EXPECT_EQ(translated.count(), 1);
    const model::Id postres = menu.addTipo(QStringLiteral("Postres"));
    EXPECT_NE(postres, primeros);
    EXPECT_NE(postres, dish);
}

TEST(MenuModel, AKeptMenuIsTheSameContentWhateverItsDateBarAndTranslationOrder)
{
    const std::optional<model::Menu> kept = model::fromRecord(parse(kKept));
    ASSERT_TRUE(kept.has_value());
    Json other = parse(kKept);
    other["fecha"] = "2026-12-24";
    other["idBar"] = "b2";
    other["tiposPlato"][0]["platos"][0]["traducciones"] = {{"ca", "Lluç"}, {"en", "Hake"}};
    EXPECT_TRUE(kept->sameContent(*model::fromRecord(other)));
    other["tiposPlato"][0]["platos"][0]["alergenos"] = {"Gluten"};
    EXPECT_FALSE(kept->sameContent(*model::fromRecord(other)));

    // used again, it comes with new identities and the composer's own date and bar
    model::MenuModel menu;
    menu.setFecha(QString());
    menu.setIdBar("b9");
    menu.use(*kept);
    EXPECT_TRUE(menu.menu().sameContent(*kept));
    EXPECT_EQ(menu.menu().idBar()->dump(), R"("b9")");
    EXPECT_NE(menu.menu().tiposPlato[0].id, 0u);
    EXPECT_NE(menu.menu().tiposPlato[0].platos[0].id, menu.menu().tiposPlato[0].platos[1].id);
}

} // namespace
