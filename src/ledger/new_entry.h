// The new-entry form: expense or income, category, date, amount and note,
// saved in date order after a last question.
#pragma once

void NewEntry();
