// cad::db entry points shared by the backends: open() by URL, the transaction guard, the session
// database, result sets as packets, error texts and declared-type mapping.
#include "platform/db/database.h"

#include <mutex>

#include "platform/core/format.h"
#include "platform/db/backends.h"

namespace cad::db {

namespace detail {

std::string displayUrl(const std::string& url) {
  // scheme://user:password@host... -> scheme://user:***@host...
  size_t scheme = url.find("://");
  if (scheme == std::string::npos) return url;
  size_t start = scheme + 3;
  size_t at = url.find('@', start);
  size_t slash = url.find('/', start);
  if (at == std::string::npos || (slash != std::string::npos && slash < at)) return url;
  size_t colon = url.find(':', start);
  if (colon == std::string::npos || colon > at) return url;
  return url.substr(0, colon + 1) + "***" + url.substr(at);
}

void throwOpenError(const std::string& url, std::string_view why) {
  throw Error(Error::Kind::Connection,
              "Não foi possível abrir o banco de dados '" + displayUrl(url) + "': " + trim(why));
}

void throwStatementError(Error::Kind kind, std::string_view why) {
  throw Error(kind, "Erro no banco de dados: " + trim(why));
}

const Variant* findParam(const Params& params, std::string_view name) {
  for (const auto& [n, v] : params)
    if (sameText(n, name)) return &v;
  return nullptr;
}

void throwUnsupportedParam(const Variant& v) {
  throwStatementError(Error::Kind::Other,
                      std::string("parâmetro do tipo ") + Variant::kindName(v.kind()) + " não suportado");
}

void throwNulInText() {
  throwStatementError(Error::Kind::Other, "texto com caractere nulo (U+0000) não pode ser gravado nem consultado");
}

std::string trimRight(std::string_view s) {
  size_t e = s.size();
  while (e > 0 && s[e - 1] == ' ') --e;
  return std::string(s.substr(0, e));
}

Column columnFromDeclType(std::string name, std::string_view declType) {
  Column col;
  col.name = std::move(name);
  std::string t = upperCase(trim(declType));
  std::string base = t.substr(0, t.find('('));
  base = trim(base);
  int size = 0;
  if (size_t open = t.find('('); open != std::string::npos) {
    for (size_t i = open + 1; i < t.size() && t[i] >= '0' && t[i] <= '9' && size < 100000000; ++i)
      size = size * 10 + (t[i] - '0');
  }
  auto startsWith = [&](std::string_view p) { return base.compare(0, p.size(), p) == 0; };
  if (base == "CHAR" || base == "CHARACTER" || base == "BPCHAR" || base == "NCHAR") {
    col.type = FieldType::String;
    col.size = size > 0 ? size : 1;
    col.fixedChar = true;
  } else if (startsWith("VARCHAR") || startsWith("CHARACTER VARYING") || startsWith("NVARCHAR")) {
    col.type = FieldType::String;
    col.size = size;
  } else if (base == "INTEGER" || base == "INT" || base == "SMALLINT" || base == "BIGINT" || base == "INT2" ||
             base == "INT4" || base == "INT8" || base == "TINYINT") {
    col.type = FieldType::Integer;
  } else if (base == "FLOAT" || startsWith("DOUBLE") || base == "REAL" || base == "NUMERIC" || base == "DECIMAL" ||
             base == "FLOAT4" || base == "FLOAT8") {
    col.type = FieldType::Float;
  } else if (base == "DATE" || startsWith("TIMESTAMP") || base == "DATETIME") {
    col.type = FieldType::DateTime;
  } else if (base == "BOOLEAN" || base == "BOOL") {
    col.type = FieldType::Boolean;
  }
  return col;
}

}  // namespace detail

std::unique_ptr<Database> open(const std::string& url) {
  if (url.rfind("sqlite:", 0) == 0) {
    std::string path = url.substr(7);
    if (path.empty()) detail::throwOpenError(url, "caminho do arquivo não informado");
    return detail::openSqlite(path);
  }
  if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0) return detail::openPostgres(url);
  detail::throwOpenError(url, "tipo de banco de dados desconhecido (use sqlite: ou postgresql://)");
}

PacketPtr ResultSet::toPacket() const {
  auto p = std::make_shared<Packet>();
  p->fields.reserve(columns.size());
  for (const Column& c : columns) {
    FieldDef f;
    f.name = c.name;
    f.type = c.type;
    f.size = c.size;
    f.fixedChar = c.fixedChar;
    p->fields.push_back(std::move(f));
  }
  p->rows = rows;
  return p;
}

int ResultSet::columnIndex(std::string_view name) const {
  for (size_t i = 0; i < columns.size(); ++i)
    if (sameText(columns[i].name, name)) return static_cast<int>(i);
  return -1;
}

Transaction::Transaction(Database& db) : db_(db) { db_.begin(); }

Transaction::~Transaction() {
  if (done_) return;
  try {
    db_.rollback();
  } catch (...) {
    // A destructor must not throw; a connection that cannot roll back is broken and the
    // database discards the transaction when it closes.
  }
}

void Transaction::commit() {
  db_.commit();
  done_ = true;
}

namespace {
std::mutex& sessionMutex() {
  static std::mutex m;
  return m;
}
std::shared_ptr<Database>& sessionSlot() {
  static std::shared_ptr<Database> db;
  return db;
}
}  // namespace

void setSessionDatabase(std::shared_ptr<Database> db) {
  std::lock_guard lock(sessionMutex());
  sessionSlot() = std::move(db);
}

std::shared_ptr<Database> sessionDatabase() {
  std::lock_guard lock(sessionMutex());
  return sessionSlot();
}

}  // namespace cad::db
