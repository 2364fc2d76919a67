/*
 * Checks the console text of JSON values, in full and with secrets left out. A table pairs each
 * value with the exact text expected from textForm and from textFormSafe, and one loop runs both
 * functions on every row.
 */
#include "utils/text_form.h"

#include <gtest/gtest.h>

namespace {

struct Case
{
    const char *name;
    Json value;
    const char *full;
    // Differs from `full` only in the rows whose value has a token or password member.
    const char *safe;
};

TEST(TextForm, WritesRecordsAsTheConsoleShowsThem)
{
    // The token appears at two depths, so a filter of top-level members alone would fail.
    const Json user = Json::parse(R"({"_id":"a1","nombre":"José","token":"t0k","tel":"600","password":"pw",
                                      "extra":{"token":"x","n":1}})");
    const Case cases[] = {
        {"fresh menu", Json::parse(R"({"nombre":"","tiposPlato":[]})"), "{nombre: , tiposPlato: []}",
         "{nombre: , tiposPlato: []}"},
        {"nested list and numbers",
         Json::parse(R"({"a":[1,2.5,12.0,true,null],"b":{"c":"d"}})"),
         "{a: [1, 2.5, 12.0, true, null], b: {c: d}}", "{a: [1, 2.5, 12.0, true, null], b: {c: d}}"},
        {"member order kept", Json::parse(R"({"z":"1","a":"2"})"), "{z: 1, a: 2}", "{z: 1, a: 2}"},
        {"secrets left out at any depth", user,
         "{_id: a1, nombre: José, token: t0k, tel: 600, password: pw, extra: {token: x, n: 1}}",
         "{_id: a1, nombre: José, tel: 600, extra: {n: 1}}"},
        {"list of records", Json::parse(R"([{"token":"t"},{}])"), "[{token: t}, {}]", "[{}, {}]"},
        {"missing value", Json(), "null", "null"},
        {"plain text", Json("hola"), "hola", "hola"},
    };
    for (const Case &c : cases) {
        // Puts the row's name into a failure message.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(textForm(c.value).toStdString(), c.full);
        EXPECT_EQ(textFormSafe(c.value).toStdString(), c.safe);
    }
}

} // namespace
