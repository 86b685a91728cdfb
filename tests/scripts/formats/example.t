# The paged report of the examples folder, run over its data file.

=== the staff report example
--- args
{source}/examples/report.vk {source}/examples/staff.txt
--- stdout
Staff hours                                          page 1
Name          Department       Hours  Notes
------------  ------------  --------  ----------------------
Ada Brook     Engineering      38.50  Leads the parser work
                                      and reviews every
                                      change to the grammar.
Ben Carter    Engineering      40.00
Cleo Dunn     Sales            22.25  Part time; covers the
                                      northern region.
Dev Evans     Support          41.00  Night shift.
Eli Fox       Engineering      36.00  Writes the test tables
                                      and keeps the build
                                      green.
Fay Green     Finance          40.00
Gus Hale      Support          12.50  New this month.
Staff hours                                          page 2
Name          Department       Hours  Notes
------------  ------------  --------  ----------------------
Hana Ito      Sales            39.75  Top seller of the
                                      quarter, by a wide
                                      margin over the rest
                                      of the team.
Ivo Jones     Finance          40.00
Jo Kent       Engineering      44.00  On call this week.
Kai Lund      Support          40.00
Lea Moss      Sales            18.00  Returns from leave on
                                      Monday.
                            --------
 12 people                    412.00
