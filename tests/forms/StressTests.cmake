# A long random run of user actions against the real main window, checked after every action.
# STRESS_ACTIONS and STRESS_SEED in the environment change its length and its seed.
varnok_add_qtest(forms_stress_qtest SOURCES stress_qtest.cpp LIBS varnok_forms)
