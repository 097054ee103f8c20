' template.mcr - the starting point for a new macro.
'
' Save your macro under a name of its own: at most 8 characters and .mcr,
' such as bills.mcr. Keep template.mcr as it is for the next new macro.
'
' A macro posts its entries all at once, under the one date you give when
' you play it (F3, Play a Macro).
'
' Each entry takes three lines, in this order:
'   1. the category code, two characters (such as UT)
'   2. the amount: negative for money out, positive for money in;
'      digits and a decimal point only - no commas, no currency sign
'   3. the note, up to 40 characters, exactly as it is to be kept
'
' Lines that begin with an apostrophe, like these, are comments, and
' empty lines are skipped. A line of blanks is NOT empty: it counts as a
' line of an entry. Lines left over after the last group of three are not
' posted.
'
' Write your entries below; an example, commented out:
'UT
'-62.50
'electricity bill
