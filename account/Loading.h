#pragma once

#include "account/Rows.h"
#include "account/Session.h"
#include "account/Supabase.h"

#include <qcoro/qcorotask.h>

namespace Account {

// Fetches habits, projects, project items and the day profile of user_settings in parallel, each
// paged by 1000 rows in id order, deleted rows left out on the server. Tasks, occurrences and habit
// values stay empty: they come from the sync engine.
//
// Throws the failure of the first table, in the order settings, habits, projects, project items,
// that failed; the other tables' requests are cancelled and have ended before it leaves.
QCoro::Task<AccountData> load(Supabase server, Session session);

} // namespace Account
