// Prints the platform-invoke declarations of the .NET binding as the C
// types they pass, one line per function, structure field and constant,
// for the comparison with the C headers (check_declarations.cmake):
//   function|<name>|<entry point>|<stdcall or cdecl>|<result>|<argument>,...
//   field|<structure>|<name>|<type>
//   const|<name>|<value>
using System;
using System.Collections.Generic;
using System.Globalization;
using System.Reflection;
using System.Runtime.InteropServices;

static class Signatures
{
    static string CType(ParameterInfo p, Type t)
    {
        if (t.IsByRef)
        {
            // A result delivered through a pointer is an `out` argument.
            string inner = CType(null, t.GetElementType()) + " *";
            return p != null && p.IsOut ? inner : "ref " + inner;
        }
        if (t.IsArray) return CType(null, t.GetElementType()) + " *";
        if (t == typeof(void)) return "void";
        if (t == typeof(int)) return "int32_t";
        if (t == typeof(uint)) return "uint32_t";
        if (t == typeof(ushort)) return "uint16_t";
        if (t == typeof(byte)) return "uint8_t";
        if (t == typeof(double)) return "double";
        if (t.IsValueType && !t.IsPrimitive && !t.IsEnum) return t.Name;
        return "unmapped " + t.FullName;
    }

    static string Convention(CallingConvention c)
    {
        if (c == CallingConvention.StdCall) return "stdcall";
        if (c == CallingConvention.Cdecl) return "cdecl";
        return c.ToString();
    }

    static int Main()
    {
        List<Type> types = new List<Type>(typeof(Kmc2615.Kmc).Assembly.GetTypes());
        types.Sort((a, b) => string.CompareOrdinal(a.FullName, b.FullName));
        foreach (Type type in types)
        {
            if (type.Namespace != "Kmc2615") continue;
            if (type.IsValueType && !type.IsEnum)
            {
                if (!type.IsLayoutSequential) Console.WriteLine("layout|{0}|not sequential", type.Name);
                foreach (FieldInfo f in type.GetFields(BindingFlags.Public | BindingFlags.Instance))
                    Console.WriteLine("field|{0}|{1}|{2}", type.Name, f.Name, CType(null, f.FieldType));
                continue;
            }
            foreach (FieldInfo f in type.GetFields(BindingFlags.Public | BindingFlags.Static))
            {
                if (!f.IsLiteral || f.FieldType == typeof(string)) continue;
                object value = f.GetRawConstantValue();
                Console.WriteLine("const|{0}|{1}", f.Name,
                                  value is double ? ((double)value).ToString("R", CultureInfo.InvariantCulture)
                                                  : value.ToString());
            }
            foreach (MethodInfo m in type.GetMethods(BindingFlags.Public | BindingFlags.Static))
            {
                DllImportAttribute import =
                    (DllImportAttribute)Attribute.GetCustomAttribute(m, typeof(DllImportAttribute));
                if (import == null) continue;
                List<string> args = new List<string>();
                foreach (ParameterInfo p in m.GetParameters()) args.Add(CType(p, p.ParameterType));
                string entry = string.IsNullOrEmpty(import.EntryPoint) ? m.Name : import.EntryPoint;
                if (import.Value != "KMC2615.dll" || !import.ExactSpelling)
                    entry += " (not an exact name in KMC2615.dll)";
                Console.WriteLine("function|{0}|{1}|{2}|{3}|{4}", m.Name, entry,
                                  Convention(import.CallingConvention), CType(null, m.ReturnType),
                                  string.Join(",", args.ToArray()));
            }
        }
        return 0;
    }
}
